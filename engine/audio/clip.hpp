#pragma once
// Audio clips: a sound file of the content folder, known by its path. Loading reads the
// file's header only (its length, rate and channels); the samples of a short clip are decoded
// into memory the first time a device asks for them, and a long one (music) is never decoded
// whole: a device reads it in pieces through a ClipStream. Files are Ogg Vorbis.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/reflect/field_type.hpp"

namespace engine::audio {

// Clips at least this long are streamed from their file instead of being decoded whole.
inline constexpr double kStreamFromSeconds = 8.0;

class AudioClip {
  public:
    // Reads the header of `file`; nullptr (with the reason in *error) when the file is
    // missing, empty or not a sound file this engine can decode.
    static std::shared_ptr<AudioClip> Load(const std::string& path, const std::filesystem::path& file,
                                           std::string* error);

    const std::string& Path() const { return path_; }
    const std::filesystem::path& File() const { return file_; }
    double Length() const { return length_; }  // seconds
    int SampleRate() const { return rate_; }
    std::int64_t Frames() const { return frames_; }
    bool Streamed() const { return length_ >= kStreamFromSeconds; }

    // The whole clip as mono samples in -1..1, decoded on first call (thread-safe). Empty for a
    // streamed clip or when decoding fails.
    const std::vector<float>& Samples() const;

  private:
    std::string path_;
    std::filesystem::path file_;
    double length_ = 0;
    int rate_ = 0;
    std::int64_t frames_ = 0;
    mutable std::once_flag decoded_;
    mutable std::vector<float> samples_;
};

using ClipPtr = std::shared_ptr<const AudioClip>;

// A clip read in pieces from its file, as mono samples. Not thread-safe: one reader at a time.
class ClipStream {
  public:
    explicit ClipStream(const AudioClip& clip);
    ~ClipStream();
    ClipStream(const ClipStream&) = delete;
    ClipStream& operator=(const ClipStream&) = delete;

    bool Ok() const { return file_ != nullptr; }
    // Reads up to `count` frames into `out`; returns how many (0 at the end or on failure).
    int Read(float* out, int count);
    // Back to the first frame (for loops).
    void Rewind();

  private:
    void* file_ = nullptr;  // the decoder's state, kept out of this header
    int channels_ = 1;
};

// Decodes every sample of `file` as mono; false when it cannot be read. For tools and tests.
bool DecodeFile(const std::filesystem::path& file, std::vector<float>& mono, int* rate);

// A clip as scene data names it: its path in the content folder ("audio/swipe.ogg"); empty
// for none.
struct ClipRef {
    std::string path;
    bool Empty() const { return path.empty(); }
    friend bool operator==(const ClipRef&, const ClipRef&) = default;
};

// An output mixer group by name ("Music"); empty for none.
struct MixerGroupRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const MixerGroupRef&, const MixerGroupRef&) = default;
};

// A mixer snapshot by name ("Paused"); empty for none.
struct SnapshotRef {
    std::string name;
    bool Empty() const { return name.empty(); }
    friend bool operator==(const SnapshotRef&, const SnapshotRef&) = default;
};

}  // namespace engine::audio

namespace engine {

template <>
struct FieldTraits<audio::ClipRef> {
    using Plain = std::string;
    static Plain ToPlain(const audio::ClipRef& v) { return v.path; }
    static void FromPlain(audio::ClipRef& v, const Plain& p) { v.path = p; }
};
template <>
struct FieldTraits<audio::MixerGroupRef> {
    using Plain = std::string;
    static Plain ToPlain(const audio::MixerGroupRef& v) { return v.name; }
    static void FromPlain(audio::MixerGroupRef& v, const Plain& p) { v.name = p; }
};
template <>
struct FieldTraits<audio::SnapshotRef> {
    using Plain = std::string;
    static Plain ToPlain(const audio::SnapshotRef& v) { return v.name; }
    static void FromPlain(audio::SnapshotRef& v, const Plain& p) { v.name = p; }
};

}  // namespace engine
