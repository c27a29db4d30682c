// The logical font description that the message window's template, its text runs and its
// measuring font carry.
#pragma once
#include "platform/Font.h"

using LogFont = platform::LogFont;
