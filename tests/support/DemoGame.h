// The bundled demo, laid out as an installed game and started the way a player starts it.
#pragma once
#include <cstddef>
#include <functional>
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

// What a play of the demo came through.
struct DemoPlay {
    bool inGame = false;  // the new game began
    bool backAtTitle = false;
    size_t picks = 0;  // choices taken
    std::vector<std::vector<std::string>> choices;  // the texts each choice offered
};

// Plays the started demo as a new player: a new game from the title, every line clicked on
// (and the event area when the story waits in one), each choice taken from `picks` in order
// (1 is the first plate), until the title comes back, the program ends or the clock has run
// 400 s on. `onStep` sees every step of the game after it began, the title's return aside:
// `newLine` when a line shown or a choice offered set a resume position not seen before.
void PlayDemo(GameDriver& driver, const std::vector<int>& picks, DemoPlay& play,
              const std::function<void(bool newLine)>& onStep);
