/*
 * Reads Ogg Vorbis files through vorbisfile and turns them into mono float samples. Load opens a
 * file just long enough to learn its rate and length; the samples come later, either whole through
 * Samples and DecodeFile or in pieces through a ClipStream, which keeps its own decoder open. Both
 * ways end in ReadMono, so they mix channels down alike.
 */
#include "engine/audio/clip.hpp"

#include <vorbis/vorbisfile.h>

#include <cstdio>
#include <system_error>

namespace engine::audio {

namespace {

// Opens `file` for decoding; nullptr when it is not an Ogg Vorbis stream.
OggVorbis_File* OpenVorbis(const std::filesystem::path& file) {
    auto* vf = new OggVorbis_File;
    if (ov_fopen(file.string().c_str(), vf) != 0) {
        delete vf;
        return nullptr;
    }
    return vf;
}

void CloseVorbis(OggVorbis_File* vf) {
    if (!vf) return;
    // Also closes the file that ov_fopen opened, which leaves only the struct to free.
    ov_clear(vf);
    delete vf;
}

// Reads up to `count` frames, mixed down to mono.
int ReadMono(OggVorbis_File* vf, int channels, float* out, int count) {
    int done = 0;
    while (done < count) {
        float** pcm = nullptr;
        int section = 0;
        // One call may give fewer frames than asked, hence the loop. Zero means the end and a
        // negative value an error; either way the caller gets what was read so far.
        const long got = ov_read_float(vf, &pcm, count - done, &section);
        if (got <= 0) break;
        for (long i = 0; i < got; ++i) {
            float s = 0;
            for (int c = 0; c < channels; ++c) s += pcm[c][i];
            // Averaging keeps the level in range: 0.5 left and 0.1 right give 0.3.
            out[done + i] = s / static_cast<float>(channels);
        }
        done += static_cast<int>(got);
    }
    return done;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path, const std::filesystem::path& file,
                                           std::string* error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        if (error) *error = "no such file";
        return nullptr;
    }
    if (std::filesystem::file_size(file, ec) == 0) {
        if (error) *error = "the file is empty";
        return nullptr;
    }
    OggVorbis_File* vf = OpenVorbis(file);
    if (!vf) {
        if (error) *error = "not an Ogg Vorbis file";
        return nullptr;
    }
    const vorbis_info* info = ov_info(vf, -1);
    const ogg_int64_t frames = ov_pcm_total(vf, -1);
    auto clip = std::make_shared<AudioClip>();
    if (info && frames > 0 && info->rate > 0) {
        clip->path_ = path;
        clip->file_ = file;
        clip->rate_ = static_cast<int>(info->rate);
        clip->frames_ = frames;
        // For example, 441000 frames at 44100 a second last 10 s, which is long enough to be
        // streamed.
        clip->length_ = static_cast<double>(frames) / static_cast<double>(info->rate);
    }
    // info points into the decoder's state, so it must not be used after this.
    CloseVorbis(vf);
    if (clip->frames_ == 0) {
        if (error) *error = "the file holds no sound";
        return nullptr;
    }
    return clip;
}

const std::vector<float>& AudioClip::Samples() const {
    std::call_once(decoded_, [this] {
        if (Streamed()) return;
        int rate = 0;
        // A failure stays as an empty vector: call_once does not run the decoding again for this
        // clip.
        if (!DecodeFile(file_, samples_, &rate)) samples_.clear();
    });
    return samples_;
}

bool DecodeFile(const std::filesystem::path& file, std::vector<float>& mono, int* rate) {
    OggVorbis_File* vf = OpenVorbis(file);
    if (!vf) return false;
    const vorbis_info* info = ov_info(vf, -1);
    const ogg_int64_t frames = ov_pcm_total(vf, -1);
    if (!info || frames <= 0) {
        CloseVorbis(vf);
        return false;
    }
    if (rate) *rate = static_cast<int>(info->rate);
    mono.assign(static_cast<std::size_t>(frames), 0.0f);
    const int got = ReadMono(vf, info->channels, mono.data(), static_cast<int>(frames));
    // Drops the silent tail when decoding stopped short of the total the file announced.
    mono.resize(static_cast<std::size_t>(got));
    CloseVorbis(vf);
    return got > 0;
}

ClipStream::ClipStream(const AudioClip& clip) {
    OggVorbis_File* vf = OpenVorbis(clip.File());
    // file_ stays null, which Ok reports and which makes Read return 0.
    if (!vf) return;
    const vorbis_info* info = ov_info(vf, -1);
    channels_ = info ? info->channels : 1;
    file_ = vf;
}

ClipStream::~ClipStream() {
    CloseVorbis(static_cast<OggVorbis_File*>(file_));
}

int ClipStream::Read(float* out, int count) {
    if (!file_) return 0;
    return ReadMono(static_cast<OggVorbis_File*>(file_), channels_, out, count);
}

void ClipStream::Rewind() {
    if (file_) ov_pcm_seek(static_cast<OggVorbis_File*>(file_), 0);
}

}  // namespace engine::audio
