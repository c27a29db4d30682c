// Text listings of a compiled scenario and of its debug line map, for the developer tool. The
// commands are walked with the shared opcode table; text is left in code page 932.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Every command with its offset, name and operands, then the label table and the text table.
// A damaged image lists what it can and returns 0 with the reason in `error`.
int DisassembleImage(const uint8_t* image, size_t length, std::string* listing, std::string* error);

// One line per record: its index, the image offset and the stored line (line feeds passed
// minus 1), with the source line as an editor counts it (the stored line + 2).
std::string ListDebugRecords(const uint8_t* data, size_t length);
