/*
 * Plays a scene with its hint player in charge and records the magnet's path, when playback began
 * and ended, and the outcome. The hint request is a static shared by all scenes, so it is set
 * after each load and cleared at the end.
 */
#include "app/hint_replay.hpp"

#include <unistd.h>

#include <algorithm>
#include <system_error>

#include "engine/core/engine.hpp"
#include "engine/core/game_object.hpp"
#include "engine/sceneio/scene_manager.hpp"
#include "game/ball/roll_the_ball.hpp"

namespace app {

// The process id keeps two runs of a tool at the same time in separate folders. The second member
// is built from the first, so their declaration order matters.
ScratchDataDir::ScratchDataDir(const std::string& tool)
    : dir_(std::filesystem::temp_directory_path() / ("lodestone-" + tool + "-" + std::to_string(::getpid()))),
      scoped_(dir_.string()) {}

// The error code overload reports a failed removal without throwing out of the destructor.
ScratchDataDir::~ScratchDataDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

HintReplay ReplayHints(engine::Engine& engine, const HintReplayRequest& request, std::string* error) {
    HintReplay played;
    // Asked for once the scene is in: the player of the scene before may have been stopped mid-way,
    // and going it clears the request.
    if (!engine::SceneManager::Of(engine).LoadSceneNow(request.scene, error)) return played;
    played.loaded = true;
    game::ClassHint_CP::ShowHint = static_cast<std::int16_t>(std::clamp(request.group, 0, 1000));
    game::ClassHint_CP* player = game::ClassHint_CP::_CI.Get();
    if (request.steps) {
        if (!player) {
            auto owner = engine::GameObject::CreateDetached("Hints");
            player = &owner->AddComponent<game::ClassHint_CP>();
            engine.AdoptRoot(std::move(owner));
        }
        player->Hints = *request.steps;
        player->AvailabeHint = game::ClassHint_CP::HighestGroup(*request.steps);
    }
    // Held as a Ref and read again after each frame, because the player may go away during the
    // run.
    const engine::Ref<game::ClassHint_CP> held = player;
    if (const game::RollTheBall* ball = game::RollTheBall::_CI.Get()) played.start = ball->CurrentPos();
    while (played.frames < request.max_frames) {
        engine.Frame();
        ++played.frames;
        if (const game::RollTheBall* ball = game::RollTheBall::_CI.Get())
            played.path.push_back(ball->CurrentPos());
        const game::ClassHint_CP* now = held.Get();
        if (now && now->HintShowed) played.playback_started = true;
        // Playback ends in the first frame where a started player is gone or no longer showing. If
        // it shows through frame 200, the end is frame 201, and 90 frames of grace stop the run at
        // 291.
        if (played.playback_started && !played.playback_ended && !(now && now->HintShowed)) {
            played.playback_ended = true;
            played.playback_ended_at = played.frames;
        }
        if (LevelEnded()) break;
        if (played.playback_ended &&
            (request.until_playback_ends ||
             (request.frames_after_playback >= 0 &&
              played.frames - played.playback_ended_at >= request.frames_after_playback)))
            break;
    }
    played.outcome = CurrentOutcome();
    played.line = OutcomeLine(request.scene, played.frames, request.group);
    game::ClassHint_CP::ShowHint = 0;
    return played;
}

}  // namespace app
