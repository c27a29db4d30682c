// The Application's sound and music methods. Silent until the sound front end lands.
#include "app/Application.h"

void Application::StopMusic() {}

void Application::SetChannelVolume(int32_t, int) {}

void Application::PumpMusic() {}

void Application::ServiceMusic() {}

void Application::PlayMusic(int32_t, int32_t) {}

void Application::PlaySilentTrack() {}

void Application::FadeOutMusic(int32_t) {}

void Application::PlayVoice(const char*, int32_t) {}

void Application::StopVoice() {}

void Application::StopSoundEffect() {}

void Application::StopLoopEffect() {}

void Application::StopAmbientSound(int32_t) {}

void Application::PlaySoundEffect(const char*, int32_t) {}

void Application::PlayAmbientSound(const char*, int32_t) {}
