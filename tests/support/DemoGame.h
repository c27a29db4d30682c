// The bundled demo, laid out as an installed game and started the way a player starts it.
#pragma once
#include <string>
#include <vector>

class GameDriver;

// The game folder as tools/assemble-demo.sh lays it out (the program itself is this process).
void LayOutDemo(const std::string& folder);

// Lays the demo out in the driver's folder and starts it in launch mode 3, which compiles the
// sources first; compile.log goes to the current folder, so the start runs from the game
// folder. From here on every message box is answered OK and its text added to `boxes`, until
// the test clears the hook. Returns what GameDriver::Start returned (0 when the folder could
// not be entered, which fails the test).
int StartDemo(GameDriver& driver, std::vector<std::string>& boxes);
