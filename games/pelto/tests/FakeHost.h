/*
 * Stands in for the game's window and its random source, so that game tests run without a screen,
 * a sound device or real waiting. The game calls the host, which counts or stores the calls, and
 * the test reads the fields afterwards.
 */
#pragma once
// A host that records what the game asks of its window.
#include <deque>
#include <string>
#include <vector>

#include "Game.h"

namespace pelto::test {

struct FakeHost : IGameHost {
    std::vector<std::string> sounds;
    std::vector<uint32_t> delays;
    std::vector<int32_t> ended;
    int timerStarts = 0, timerStops = 0, captures = 0, vanishFrames = 0, wellAll = 0, wellChanged = 0;
    int musicPauses = 0, musicResumes = 0;
    // -1 means that no score was shown yet, which a shown 0 could not be told from.
    int32_t shownScore = -1;
    int shownLevel = -1;
    bool pauseChecked = false;
    void DrawBlockArea(int, int, int, int) override {}
    void CaptureWell() override { ++captures; }
    void DrawWell(bool all) override { ++(all ? wellAll : wellChanged); }
    void DrawVanish(int) override { ++vanishFrames; }
    void FillWellFromInner() override {}
    void ShowScore(int32_t s) override { shownScore = s; }
    void ShowLevel(int l) override { shownLevel = l; }
    void PreviewChanged(bool) override {}
    void PlaySound(const char* f) override { sounds.push_back(f); }
    // Notes the wait and returns at once.
    void Delay(uint32_t ms) override { delays.push_back(ms); }
    void StartTimer() override { ++timerStarts; }
    void StopTimer() override { ++timerStops; }
    void RepaintWindow() override {}
    void PauseChecked(bool on) override { pauseChecked = on; }
    void GameEnded(int32_t s) override { ended.push_back(s); }
    void MusicPause() override { ++musicPauses; }
    void MusicResume() override { ++musicResumes; }
};

// Gives the numbers of a list in turn, then zeros.
struct ListRandom : IRandom {
    std::deque<int> values;
    // A value is reduced modulo n, so 9 with n = 7 gives 2. With n of 0 or less the value is still
    // used up.
    int Next(int n) override {
        if (values.empty()) return 0;
        int v = values.front();
        values.pop_front();
        return n > 0 ? v % n : 0;
    }
};

}  // namespace pelto::test
