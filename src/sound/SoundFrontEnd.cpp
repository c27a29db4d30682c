// The Application's sound and music methods. Silent until the sound front end lands.
#include "app/Application.h"

void Application::StopMusic() {}

void Application::SetChannelVolume(int32_t, int) {}

void Application::PumpMusic() {}

void Application::ServiceMusic() {}
