#pragma once
// The persistent data folder: where the game keeps what outlives a run (the save file, the
// log file). On the desktop it follows the usual per-user data location and can be moved
// with $LODESTONE_DATA_DIR, which is how a second copy of the game or a test run keeps its
// own progress apart from the player's.

#include <string>

namespace engine {

// The folder, in this order of choice:
//   $LODESTONE_DATA_DIR                when set and not empty,
//   $XDG_DATA_HOME/lodestone           when set to an absolute path,
//   $HOME/.local/share/lodestone       otherwise.
// The folder (with any missing parents) is created when it does not exist yet. A failure to
// create it is reported through the log once per folder and the path is returned all the
// same: the file operation that follows fails and reports in its turn. The environment is
// read on every call, so a change takes effect at once. Never ends in a separator, so that
// callers can append "/" + file name.
std::string PersistentDataPath();

// Where PersistentDataPath would point (the override below, else the environment), without
// creating anything: for tools that only look.
std::string FindPersistentDataPath();

// Where the folder would be, from the environment alone: nothing is created, the override
// below is not consulted.
std::string ResolvePersistentDataPath();

// Puts the data folder somewhere else regardless of the environment (tests, tools); an empty
// path goes back to the environment. Returns the override that was in force before (empty
// when there was none).
std::string SetPersistentDataPath(std::string path);

// Overrides the data folder for as long as it lives and puts the previous choice back.
class ScopedPersistentDataPath {
  public:
    explicit ScopedPersistentDataPath(std::string path) : previous_(SetPersistentDataPath(std::move(path))) {}
    ~ScopedPersistentDataPath() { SetPersistentDataPath(std::move(previous_)); }
    ScopedPersistentDataPath(const ScopedPersistentDataPath&) = delete;
    ScopedPersistentDataPath& operator=(const ScopedPersistentDataPath&) = delete;

  private:
    std::string previous_;
};

}  // namespace engine
