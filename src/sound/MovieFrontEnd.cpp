// The Application's movie methods. Nothing plays until movies land.
#include "app/Application.h"

int Application::PollMovie() { return 0; }

void Application::StopMovies(int32_t) {}

void Application::ReleaseMovie(int32_t) {}

void Application::InitMovies() {}

int Application::PlayLoopMovie(const char*, const int32_t*, int32_t) { return 0; }

void Application::FinishMovie() {}
