// Decoding the first frame of an MPEG-2 still with libmpeg2, into frame
// buffers of our own. Depends on nothing but the raster, so that a plain
// (uninstrumented) build of it can be checked under valgrind.
#include "objects/model/Still.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

extern "C" {
#include <mpeg2.h>
}

namespace vespera {

namespace {

constexpr char kDecodeError[] = "Error decoding video";
constexpr double kClock = 27000000.0;  // the 27 MHz clock frame periods are counted in
// A sequence end code fed after the stream, so that the decoder gives out a
// last frame that no further start code closes.
std::uint8_t kSequenceEnd[] = {0x00, 0x00, 0x01, 0xB7};

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

// The decoder's own allocations are zeroed: it reads some of its state
// before a damaged stream has set it. Blocks are aligned to 64 bytes with
// the start of the allocation kept just in front.
void* ZeroedAlloc(unsigned size, mpeg2_alloc_t) {
  if (size == 0) return nullptr;
  void* raw = std::calloc(1, size + 64 + sizeof(void*));
  if (!raw) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(raw) + sizeof(void*);
  void* block = reinterpret_cast<void*>((start + 63) / 64 * 64);
  static_cast<void**>(block)[-1] = raw;
  return block;
}

int ZeroedFree(void* block) {
  if (block) std::free(static_cast<void**>(block)[-1]);
  return 1;
}

struct Decoder {
  mpeg2dec_t* dec = Init();
  static mpeg2dec_t* Init() {
    static std::once_flag hooks;
    std::call_once(hooks, [] { mpeg2_malloc_hooks(ZeroedAlloc, ZeroedFree); });
    return mpeg2_init();
  }
  ~Decoder() {
    if (dec) mpeg2_close(dec);
  }
};

// A frame buffer of our own, zeroed, with the plane sizes of the sequence
// it was made for, so that reading a frame never leaves it whatever the
// stream does to its headers in between.
struct FrameBuffer {
  unsigned width = 0, height = 0;              // luma plane (the coded size)
  unsigned chromaWidth = 0, chromaHeight = 0;  // each chroma plane
  unsigned pictureWidth = 0, pictureHeight = 0;
  std::vector<std::uint8_t> bytes;
  std::uint8_t* planes[3] = {nullptr, nullptr, nullptr};
};

// At most this many buffers for one still: the first frame is out long before.
constexpr std::size_t kMaxBuffers = 16;
constexpr std::size_t kAlign = 64;
constexpr std::size_t kSpareRows = 32;

std::uint8_t* Aligned(std::uint8_t* p) {
  const auto v = reinterpret_cast<std::uintptr_t>(p);
  return p + ((kAlign - v % kAlign) % kAlign);
}

std::unique_ptr<FrameBuffer> MakeBuffer(const mpeg2_sequence_t& seq) {
  auto fb = std::make_unique<FrameBuffer>();
  fb->width = seq.width;
  fb->height = seq.height;
  fb->chromaWidth = seq.chroma_width;
  fb->chromaHeight = seq.chroma_height;
  fb->pictureWidth = std::min(seq.picture_width, seq.width);
  fb->pictureHeight = std::min(seq.picture_height, seq.height);
  // Each plane has two macroblock rows to spare behind it: on a damaged
  // stream the decoder writes blocks past the last row of a plane (seen
  // with libmpeg2 0.5.1), which must land in our buffer, not in the heap.
  const std::size_t luma = static_cast<std::size_t>(fb->width) * (fb->height + kSpareRows);
  const std::size_t chroma = static_cast<std::size_t>(fb->chromaWidth) * (fb->chromaHeight + kSpareRows);
  const std::size_t lumaRoom = (luma + kAlign - 1) / kAlign * kAlign;
  const std::size_t chromaRoom = (chroma + kAlign - 1) / kAlign * kAlign;
  fb->bytes.assign(lumaRoom + 2 * chromaRoom + kAlign, 0);
  fb->planes[0] = Aligned(fb->bytes.data());
  fb->planes[1] = fb->planes[0] + lumaRoom;
  fb->planes[2] = fb->planes[1] + chromaRoom;
  return fb;
}

bool Fits(const mpeg2_sequence_t& seq) {
  return seq.picture_width > 0 && seq.picture_height > 0 && seq.width <= kMaxStillSide &&
         seq.height <= kMaxStillSide && seq.chroma_width <= seq.width && seq.chroma_height <= seq.height;
}

bool SameSize(const FrameBuffer& fb, const mpeg2_sequence_t& seq) {
  return fb.width == seq.width && fb.height == seq.height && fb.chromaWidth == seq.chroma_width &&
         fb.chromaHeight == seq.chroma_height;
}

// The buffer of ours a decoded frame names; nullptr for any other (the
// decoder may name a frame slot that was never given a buffer).
const FrameBuffer* OurBuffer(const std::vector<std::unique_ptr<FrameBuffer>>& buffers, const mpeg2_fbuf_t* fbuf) {
  if (!fbuf) return nullptr;
  for (const auto& b : buffers)
    if (b.get() == fbuf->id && b->planes[0] == fbuf->buf[0]) return b.get();
  return nullptr;
}

// libmpeg2 stops a field picture's slices at half the frame's coded height
// less one macroblock row. In a frame of a single macroblock row (16 lines
// or fewer announced) that bound is below zero and stops nothing: the
// decoder then writes rows far past the frame buffer, as long as the slice
// data lasts. Such a stream is refused before decoding: true when it holds
// a field picture (picture structure other than frame) and a sequence
// header announcing 16 lines or fewer.
bool FieldPictureInOneMacroblockRow(std::span<const std::uint8_t> bytes) {
  constexpr std::uint8_t kSequenceHeader = 0xB3, kExtension = 0xB5;
  constexpr unsigned kPictureCodingExtension = 8, kFramePicture = 3;
  bool oneRow = false, fieldPicture = false;
  for (std::size_t k = 0; k + 6 < bytes.size(); ++k) {
    if (bytes[k] != 0 || bytes[k + 1] != 0 || bytes[k + 2] != 1) continue;
    const std::uint8_t code = bytes[k + 3];
    if (code == kSequenceHeader) {
      const unsigned lines = static_cast<unsigned>((bytes[k + 5] & 0x0F) << 8) | bytes[k + 6];
      oneRow = oneRow || lines <= 16;
    } else if (code == kExtension && (bytes[k + 4] >> 4) == kPictureCodingExtension) {
      fieldPicture = fieldPicture || (bytes[k + 6] & 3u) != kFramePicture;
    }
  }
  return oneRow && fieldPicture;
}

std::uint8_t Clamp(double v) { return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

// ITU-R BT.601 studio-range YCbCr to RGB.
Rgb ToRgb(int y, int cb, int cr) {
  const double l = 1.164383 * (y - 16);
  return Rgb{Clamp(l + 1.596027 * (cr - 128)), Clamp(l - 0.391762 * (cb - 128) - 0.812968 * (cr - 128)),
             Clamp(l + 2.017232 * (cb - 128))};
}

void Convert(const FrameBuffer& fb, Raster24& out) {
  const unsigned w = fb.pictureWidth, h = fb.pictureHeight;
  out.Resize(static_cast<int>(w), static_cast<int>(h));
  for (unsigned y = 0; y < h; ++y) {
    const unsigned cy = static_cast<unsigned>(static_cast<std::uint64_t>(y) * fb.chromaHeight / fb.height);
    const std::uint8_t* luma = fb.planes[0] + static_cast<std::size_t>(y) * fb.width;
    const std::uint8_t* cb = fb.planes[1] + static_cast<std::size_t>(cy) * fb.chromaWidth;
    const std::uint8_t* cr = fb.planes[2] + static_cast<std::size_t>(cy) * fb.chromaWidth;
    for (unsigned x = 0; x < w; ++x) {
      const unsigned cx = static_cast<unsigned>(static_cast<std::uint64_t>(x) * fb.chromaWidth / fb.width);
      out.SetPixel(static_cast<int>(x), static_cast<int>(y), ToRgb(luma[x], cb[cx], cr[cx]));
    }
  }
}

}  // namespace

bool DecodeStillFrame(std::span<const std::uint8_t> stream, StillFrame& out, std::string* error) {
  if (stream.empty() || FieldPictureInOneMacroblockRow(stream)) return Fail(error, kDecodeError);
  // The decoder takes a writable buffer; it gets a copy.
  std::vector<std::uint8_t> bytes(stream.begin(), stream.end());
  std::vector<std::unique_ptr<FrameBuffer>> buffers;  // freed after the decoder (declared first)
  Decoder d;
  if (!d.dec) return Fail(error, kDecodeError);
  const mpeg2_info_t* info = mpeg2_info(d.dec);
  mpeg2_buffer(d.dec, bytes.data(), bytes.data() + bytes.size());
  bool endFed = false;
  const mpeg2_sequence_t* sequence = nullptr;  // the last one accepted
  for (;;) {
    switch (mpeg2_parse(d.dec)) {
      case STATE_BUFFER:
        if (endFed) return Fail(error, kDecodeError);
        mpeg2_buffer(d.dec, kSequenceEnd, kSequenceEnd + sizeof kSequenceEnd);
        endFed = true;
        break;
      case STATE_SEQUENCE:
      case STATE_SEQUENCE_MODIFIED:
        if (!info->sequence || !Fits(*info->sequence)) return Fail(error, kDecodeError);
        // The frames handed out hold the size they were made for: a stream
        // whose size changes before its first frame is out is not a still.
        if (!buffers.empty() && !SameSize(*buffers.front(), *info->sequence)) return Fail(error, kDecodeError);
        sequence = info->sequence;
        mpeg2_custom_fbuf(d.dec, 1);
        break;
      case STATE_PICTURE: {
        if (!sequence || !info->sequence || !Fits(*info->sequence) || buffers.size() == kMaxBuffers ||
            (!buffers.empty() && !SameSize(*buffers.front(), *info->sequence)))
          return Fail(error, kDecodeError);
        // A still is intra coded. A predicted picture before the first frame
        // is out would be decoded from reference frames that do not exist
        // (the decoder reads them through null pointers): not a still.
        if (!info->current_picture ||
            (info->current_picture->flags & PIC_MASK_CODING_TYPE) != PIC_FLAG_CODING_TYPE_I)
          return Fail(error, kDecodeError);
        buffers.push_back(MakeBuffer(*info->sequence));
        mpeg2_set_buf(d.dec, buffers.back()->planes, buffers.back().get());
        break;
      }
      case STATE_SLICE:
      case STATE_END:
      case STATE_INVALID_END:
        if (const FrameBuffer* fb = OurBuffer(buffers, info->display_fbuf); fb && info->sequence) {
          StillFrame frame;
          frame.Width = fb->pictureWidth;
          frame.Height = fb->pictureHeight;
          frame.FrameRate = info->sequence->frame_period ? kClock / info->sequence->frame_period : 0;
          Convert(*fb, frame.Picture);
          out = std::move(frame);
          return true;
        }
        break;
      default:
        break;
    }
  }
}

std::string FormatFrameRate(double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", rate);
  return text;
}

}  // namespace vespera
