#pragma once
// SaveAside: the save files the game sets aside, and the temporaries a cut-short save leaves.
//
// A save file that failed to load (or loaded only in part) is copied aside before the next save
// replaces it, as "<save file>.bad-<UTC time>" (SF_1.df.bad-20261223-231502-123), so that a run
// under the wrong pass phrase followed by one under the right one still leaves the good file
// somewhere. The newest KeptFiles copies are kept; older ones are removed when a new one is made.
// `lodestone save kept` lists them and `lodestone save restore` puts one back.
//
// A save is written to a temporary beside the file and renamed over it (engine/platform/files),
// so a save killed half way loses nothing, but leaves its temporary
// (".SF_1.df.tmp-<pid>-<n>-<attempt>"). The next save removes those of the same save file whose
// writer is gone or that are more than an hour old; a file of any other name is never touched,
// and neither is the temporary of a writer that still runs, which may be another copy of the
// game saving at this very moment.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace game {

class SaveAside {
  public:
    SaveAside() = delete;

    static constexpr int KeptFiles = 10;

    // Copies `save` to a new name beside it and drops the oldest copies beyond KeptFiles. The
    // new copy's path in `kept`. False with the reason in `error` when the copy could not be made
    // (a missing `save` is not copied and counts as done, with `kept` empty).
    static bool Keep(const std::filesystem::path& save, std::string* kept, std::string* error);

    // The copies of `save` set aside, oldest first; none when the folder cannot be read (the
    // reason in `error`). A folder that does not exist holds no copies.
    static std::optional<std::vector<std::filesystem::path>> List(const std::filesystem::path& save,
                                                                  std::string* error);

    // Puts the copy named `name` (a file name as List gives it, nothing else) back as `save`,
    // atomically. A `save` already there is kept aside first (its copy's path in `set_aside`).
    static bool Restore(const std::filesystem::path& save, const std::string& name, std::string* set_aside,
                        std::string* error);

    // Removes the stale temporaries of `save` (see above); returns how many.
    static int RemoveStaleTemporaries(const std::filesystem::path& save);
};

}  // namespace game
