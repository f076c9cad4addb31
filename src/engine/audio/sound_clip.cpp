/*
 * Decodes WAV bytes into a SoundClip and registers that decoder as the loader for sound assets.
 * LoadSoundAsset reads the file under a size limit and hands the bytes to DecodeWav, which walks
 * the chunks in file order. A format chunk fills a Format, and the first data chunk has it
 * checked, converts the samples and ends the walk. The format must therefore come before the
 * samples, and chunks with other tags are stepped over.
 */
#include "engine/audio/sound_clip.h"

#include <vector>

#include "engine/assets/resources_store.h"
#include "engine/terminal_text.h"

namespace eng {
namespace {

// Reads little-endian, whatever the machine's own order; the caller makes sure four bytes are
// there. Each byte is widened before the shift, since a high byte shifted by 24 would overflow a
// signed int. The bytes 44 AC 00 00 (hex) give 68 + 172 * 256 = 44100.
uint32_t Read32(std::span<const uint8_t> rBytes, size_t rAt) {
  return uint32_t{rBytes[rAt]} | uint32_t{rBytes[rAt + 1]} << 8 | uint32_t{rBytes[rAt + 2]} << 16 | uint32_t{rBytes[rAt + 3]} << 24;
}
uint16_t Read16(std::span<const uint8_t> rBytes, size_t rAt) {
  return static_cast<uint16_t>(rBytes[rAt] | rBytes[rAt + 1] << 8);
}
// Tags must be plain ASCII: where char is signed, a character from 128 up is negative and would
// never equal the unsigned byte.
bool IsTag(std::span<const uint8_t> rBytes, size_t rAt, const char* rTag) {
  return rBytes[rAt] == rTag[0] && rBytes[rAt + 1] == rTag[1] && rBytes[rAt + 2] == rTag[2] && rBytes[rAt + 3] == rTag[3];
}

struct Format {
  bool found = false;
  uint16_t encoding = 0;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint16_t blockAlign = 0;
  uint16_t bits = 0;
};

// Returns an empty string when the format can be read. DecodeWav relies on this check before it
// divides by blockAlign, which is 2 for mono and 4 for stereo once it passes.
std::string CheckFormat(const Format& rFormat) {
  if (!rFormat.found) return "no \"fmt \" chunk before the samples";
  if (rFormat.encoding != 1) return "encoding " + std::to_string(rFormat.encoding) + " is not uncompressed PCM (1)";
  if (rFormat.bits != 16) return std::to_string(rFormat.bits) + "-bit samples; only 16-bit samples are read";
  if (rFormat.channels != 1 && rFormat.channels != 2) return std::to_string(rFormat.channels) + " channels; only 1 or 2 are read";
  if (rFormat.rate < 8000 || rFormat.rate > 192000) return "a rate of " + std::to_string(rFormat.rate) + " samples a second lies outside 8000..192000";
  if (rFormat.blockAlign != rFormat.channels * 2) return "a block size of " + std::to_string(rFormat.blockAlign) + " bytes does not fit 16-bit samples";
  return "";
}

std::shared_ptr<const SoundClip> LoadSoundAsset(const AssetSource& rSource, std::string& rError) {
  std::vector<uint8_t> bytes;
  if (!ReadAssetBytes(rSource.file, kMaxSoundFileBytes, bytes, rError)) return nullptr;
  return DecodeWav(bytes, rSource.path, rError);
}

}  // namespace

std::shared_ptr<SoundClip> DecodeWav(std::span<const uint8_t> rBytes, std::string rPath, std::string& rError) {
  if (rBytes.size() < 12 || !IsTag(rBytes, 0, "RIFF") || !IsTag(rBytes, 8, "WAVE")) {
    rError = "not a WAV file (no RIFF/WAVE header)";
    return nullptr;
  }
  Format format;
  size_t at = 12;
  // Chunks: a four-byte tag, a 32-bit size, the body, a pad byte when the size is odd.
  while (at + 8 <= rBytes.size()) {
    const uint32_t size = Read32(rBytes, at + 4);
    const size_t body = at + 8;
    // The loop condition keeps body within the file, so the subtraction cannot wrap. Comparing
    // with what is left also avoids adding a size taken from the file to an offset.
    if (size > rBytes.size() - body) {
      // The tag is the file's own four bytes, any bytes at all in a damaged file.
      const std::string tag(rBytes.begin() + static_cast<long>(at), rBytes.begin() + static_cast<long>(at) + 4);
      rError = "chunk '" + EscapeForTerminal(tag) +
               "' claims " + std::to_string(size) + " bytes but the file ends after " + std::to_string(rBytes.size() - body);
      return nullptr;
    }
    if (IsTag(rBytes, at, "fmt ")) {
      // The fields read below end at byte 16 of the body; a longer chunk is accepted and its extra
      // bytes are skipped.
      if (size < 16) {
        rError = "the \"fmt \" chunk is " + std::to_string(size) + " bytes, too short";
        return nullptr;
      }
      format = {true, Read16(rBytes, body), Read16(rBytes, body + 2), Read32(rBytes, body + 4), Read16(rBytes, body + 12),
                Read16(rBytes, body + 14)};
    } else if (IsTag(rBytes, at, "data")) {
      if (std::string problem = CheckFormat(format); !problem.empty()) {
        rError = problem;
        return nullptr;
      }
      if (size > kMaxSoundDataBytes) {
        rError = "the samples take " + std::to_string(size) + " bytes, more than a sound may (" + std::to_string(kMaxSoundDataBytes) + ")";
        return nullptr;
      }
      // With 4-byte stereo frames, 10 bytes leave a remainder of 2 and are refused, so a clip
      // never ends in half a frame.
      if (size == 0 || size % format.blockAlign != 0) {
        rError = "the data chunk holds " + std::to_string(size) + " bytes, not a whole number of " +
                 std::to_string(format.blockAlign) + "-byte frames (or none)";
        return nullptr;
      }
      std::vector<int16_t> samples(size / 2);
      // The cast reads the 16 bits as two's complement, so FF FF becomes -1.
      for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(Read16(rBytes, body + 2 * i));
      return std::make_shared<SoundClip>(std::move(rPath), static_cast<int>(format.rate), format.channels, std::move(samples));
    }
    // A body of 5 bytes at offset 20 puts the next chunk at 20 + 5 + 1 = 26. If the file ends
    // without the pad byte, the offset passes the end and the loop stops.
    at = body + size + (size & 1u);
  }
  rError = "no \"data\" chunk (no samples)";
  return nullptr;
}

void RegisterAudioAssets() { RegisterAssetKind<SoundClip>("sound", ".wav", LoadSoundAsset); }

}  // namespace eng
