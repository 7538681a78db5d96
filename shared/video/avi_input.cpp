#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <fstream>

#include "platform/codec_common.h"
#include "platform/errors.h"
#include "platform/video_files.h"
#include "shared/video/avi_streams.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// The most pixels a decoded frame may have: a 24-bit picture within the readers' limit.
constexpr std::int64_t kMaxFramePixels = codec::kMaxPixelBytes / 3;

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
         (std::uint32_t{p[3]} << 24);
}

// Reads chunk headers of a RIFF file; each Next gives the id, size and data position of the
// following chunk before `end`.
class TRiffWalker {
 public:
  explicit TRiffWalker(const std::string& fileName) : in_(fileName, std::ios::binary) {}
  bool Next(std::uint64_t& at, std::uint64_t end, char id[4], std::uint32_t& size) {
    std::uint8_t h[8];
    if (at + 8 > end || !Read(at, h, 8)) return false;
    std::memcpy(id, h, 4);
    size = Le32(h + 4);
    at += 8;
    return true;
  }
  bool Read(std::uint64_t at, std::uint8_t* data, std::size_t size) {
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(at));
    return static_cast<bool>(in_.read(reinterpret_cast<char*>(data), size));
  }

 private:
  std::ifstream in_;
};

// The data of the "strf" chunk of the n-th stream list of an AVI file; empty when not found.
std::vector<std::uint8_t> StreamFormat(const std::string& fileName, int n) {
  TRiffWalker riff(fileName);
  std::uint64_t at = 12, end = UINT64_MAX, listEnd = 0;
  char id[4];
  std::uint32_t size = 0;
  int lists = 0;
  while (riff.Next(at, end, id, size)) {
    std::uint8_t type[4] = {};
    const bool list = std::memcmp(id, "LIST", 4) == 0 && size >= 4 && riff.Read(at, type, 4);
    if (list && std::memcmp(type, "hdrl", 4) == 0) {
      end = at + size, at += 4;  // enter the header list
    } else if (list && std::memcmp(type, "strl", 4) == 0 && lists++ == n) {
      listEnd = at + size, at += 4;  // enter the stream's list
    } else if (listEnd != 0 && std::memcmp(id, "strf", 4) == 0 && at + size <= listEnd) {
      std::vector<std::uint8_t> format(std::min<std::uint32_t>(size, 1 << 16));
      return riff.Read(at, format.data(), format.size()) ? format : std::vector<std::uint8_t>{};
    } else {
      at += size + (size & 1);
    }
  }
  return {};
}

// The colour table of a paletted stream's format: biClrUsed entries (all that the bit count
// allows when it is 0) behind the header of biSize bytes, as far as the block holds them. The
// size of the block says nothing: other programs write longer blocks and shorter tables.
std::vector<TRGBQuad> FormatPalette(const std::vector<std::uint8_t>& format) {
  std::vector<TRGBQuad> table;
  if (format.size() < 40) return table;
  const std::uint32_t headerSize = std::max<std::uint32_t>(Le32(format.data()), 40);
  const int bitCount = format[14] | (format[15] << 8);
  if (bitCount < 1 || bitCount > 8 || headerSize >= format.size()) return table;
  const std::uint32_t used = Le32(format.data() + 32);
  const std::uint32_t count =
      std::min<std::uint32_t>({used != 0 ? used : 1u << bitCount, 256u,
                               static_cast<std::uint32_t>((format.size() - headerSize) / 4)});
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* q = format.data() + headerSize + 4 * i;
    table.push_back(TRGBQuad{q[0], q[1], q[2], 0});
  }
  return table;
}

}  // namespace

std::unique_ptr<TAviInput> TAviInput::Open(const std::string& fileName, TVideoReadMode mode) {
  std::unique_ptr<TAviInput> in(new TAviInput);
  in->mode_ = mode;
  if (const char* reason = in->Init(fileName)) throw TFileError(fileName, reason);
  return in;
}

// Whether a picture of that size may be made: the limits every picture reader keeps, for the
// 24 bits a colour frame takes.
bool TAviInput::FrameFits(long long width, long long height) {
  try {
    codec::CheckPictureSize(fileName_, width, height, 24);
    return true;
  } catch (const TFileError&) {
    return false;
  }
}

// The size the header declares for the first video stream, checked before anything of that size
// is made; a size not declared yet (0) is checked once known. Throws TFileError.
void TAviInput::CheckDeclaredSize() const {
  for (unsigned i = 0; i < fmt_->nb_streams; ++i) {
    const AVCodecParameters* par = fmt_->streams[i]->codecpar;
    if (par->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    if (par->width != 0 || par->height != 0)
      codec::CheckPictureSize(fileName_, par->width, par->height, 24);
    return;
  }
}

bool TAviInput::OpenFormat() {
  avformat_close_input(&fmt_);
  stream_ = nullptr;
  if (avformat_open_input(&fmt_, fileName_.c_str(), nullptr, nullptr) < 0) return false;
  CheckDeclaredSize();
  // The decoders that find the streams' parameters keep within the same limits.
  std::vector<AVDictionary*> options(fmt_->nb_streams, nullptr);
  for (AVDictionary*& o : options) av_dict_set_int(&o, "max_pixels", kMaxFramePixels, 0);
  const int found = avformat_find_stream_info(fmt_, options.empty() ? nullptr : options.data());
  for (AVDictionary*& o : options) av_dict_free(&o);
  if (found < 0) return false;
  CheckDeclaredSize();
  for (unsigned i = 0; i < fmt_->nb_streams && !stream_; ++i)  // the first video stream
    if (fmt_->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) stream_ = fmt_->streams[i];
  return true;
}

// The frames of a container without AVI's index: its video packets, each one frame. `cut` tells
// whether they fall short of the count or length the container's header promises.
std::int64_t TAviInput::CountFrames(bool& cut) {
  std::int64_t count = 0, end = AV_NOPTS_VALUE;
  while (av_read_frame(fmt_, packet_) >= 0) {
    if (packet_->stream_index == stream_->index && packet_->size > 0 &&
        !(packet_->flags & AV_PKT_FLAG_CORRUPT)) {
      ++count;
      if (packet_->pts != AV_NOPTS_VALUE)
        end = std::max(end, packet_->pts + std::max<std::int64_t>(packet_->duration, 0));
    }
    av_packet_unref(packet_);
  }
  const std::int64_t frame = FrameDuration();
  const std::int64_t reached =
      end == AV_NOPTS_VALUE ? 0 : av_rescale_q(end, stream_->time_base, {1, AV_TIME_BASE});
  cut = (stream_->nb_frames > 0 && count < stream_->nb_frames) ||
        (fmt_->duration > 0 && frame > 0 && reached + frame < fmt_->duration);
  return count;
}

// One frame's time in AV_TIME_BASE units; 0 when the stream has no rate.
std::int64_t TAviInput::FrameDuration() const {
  const AVRational rate = av_guess_frame_rate(fmt_, stream_, nullptr);
  return rate.num > 0 && rate.den > 0 ? av_rescale_q(1, av_inv_q(rate), AVRational{1, AV_TIME_BASE})
                                      : 0;
}

// The frames a container's index states (MP4, MOV) when the index holds as many packets and all
// of them lie within the file; 0 when it states none or the file is cut short.
std::int64_t TAviInput::IndexedFrames(bool& cut) {
  cut = false;
  const std::int64_t stated = stream_->nb_frames;
  if (stated <= 0 || avformat_index_get_entries_count(stream_) != stated) return 0;
  const AVIndexEntry* last = avformat_index_get_entry(stream_, static_cast<int>(stated - 1));
  const std::int64_t size = fmt_->pb ? avio_size(fmt_->pb) : -1;
  if (!last || size < 0) return 0;
  cut = last->pos + last->size > size;
  return stated;
}

// The frames the container states, or its length over the frame rate: for a preview, which
// reads only the first frame.
std::int64_t TAviInput::EstimatedFrames() const {
  if (stream_->nb_frames > 0) return stream_->nb_frames;
  const std::int64_t frame = FrameDuration();
  std::int64_t duration = fmt_->duration;
  if (stream_->duration > 0 && stream_->duration != AV_NOPTS_VALUE)
    duration = av_rescale_q(stream_->duration, stream_->time_base, {1, AV_TIME_BASE});
  if (frame <= 0 || duration <= 0 || duration == AV_NOPTS_VALUE) return 1;
  return std::max<std::int64_t>(1, (duration + frame / 2) / frame);
}

const char* TAviInput::Init(const std::string& fileName) {
  fileName_ = fileName;
  if (!OpenFormat()) return kUnreadableVideo;
  if (!stream_) return "holds no video stream";
  const AVCodec* decoder = avcodec_find_decoder(stream_->codecpar->codec_id);
  if (!decoder) return "no decoder for its video codec";
  dec_ = avcodec_alloc_context3(decoder);
  frame_ = av_frame_alloc();
  packet_ = av_packet_alloc();
  if (!dec_ || !frame_ || !packet_) return "not enough memory";
  if (avcodec_parameters_to_context(dec_, stream_->codecpar) < 0) return "damaged video format";
  dec_->thread_count = 1;
  // A frame larger than a picture may be is refused before the decoder makes room for it.
  dec_->max_pixels = kMaxFramePixels;
  if (avcodec_open2(dec_, decoder, nullptr) < 0) return "its video decoder cannot be opened";
  counted_ = std::strcmp(fmt_->iformat->name, "avi") != 0;
  if (counted_) {
    next_ = 0;
    if (mode_ == TVideoReadMode::kFirstFrame) {
      length_ = EstimatedFrames();
      return nullptr;
    }
    bool cut = false;
    length_ = IndexedFrames(cut);
    if (cut) return "is cut short or damaged: frames are missing";
    if (length_ > 0) return nullptr;
    length_ = CountFrames(cut);
    if (length_ == 0) return "holds no video frames";
    if (cut) return "is cut short or damaged: frames are missing";
    if (!OpenFormat() || !stream_) return kUnreadableVideo;
    return nullptr;
  }
  if (stream_->codecpar->bits_per_coded_sample <= 8)
    formatPalette_ = FormatPalette(StreamFormat(fileName, stream_->index));
  length_ = stream_->nb_frames;
  if (const AVIndexEntry* first = avformat_index_get_entry(stream_, 0)) start_ = first->timestamp;
  if (length_ <= 0) length_ = avformat_index_get_entries_count(stream_);
  next_ = start_;
  return nullptr;
}

TAviInput::~TAviInput() {
  sws_freeContext(sws_);
  av_packet_free(&packet_);
  av_frame_free(&frame_);
  avcodec_free_context(&dec_);
  avformat_close_input(&fmt_);
}

bool TAviInput::Read(std::int64_t index, TDIB& target) {
  if (index < start_ || index >= start_ + length_) return false;
  if (index != next_ && !Seek(index)) return false;
  std::int64_t number = 0;
  while (DecodeNext(number)) {
    if (number < index) continue;
    return number == index && Convert(target);
  }
  next_ = -1;  // the decoder ran dry; the next read seeks
  return false;
}

// Back to the key frame at or before `index`, with a fresh decoder.
bool TAviInput::Seek(std::int64_t index) {
  if (counted_) {
    if (index > next_ && next_ >= 0) return true;  // decoding on reaches it
    try {
      if (!OpenFormat() || !stream_) return false;
    } catch (const TFileError&) {
      return false;  // the file changed since it was opened
    }
    avcodec_flush_buffers(dec_);
    draining_ = false;
    next_ = 0;
    return true;
  }
  const int entry = av_index_search_timestamp(stream_, index, AVSEEK_FLAG_BACKWARD);
  const AVIndexEntry* key = entry >= 0 ? avformat_index_get_entry(stream_, entry) : nullptr;
  const std::int64_t target = key ? key->timestamp : start_;
  if (av_seek_frame(fmt_, stream_->index, target, AVSEEK_FLAG_BACKWARD) < 0) return false;
  avcodec_flush_buffers(dec_);
  draining_ = false;
  next_ = target;
  return true;
}

// The next decoded frame in display order and its number.
bool TAviInput::DecodeNext(std::int64_t& number) {
  for (;;) {
    const int err = avcodec_receive_frame(dec_, frame_);
    if (err == 0) {
      const std::int64_t stamp = frame_->best_effort_timestamp;
      number = !counted_ && stamp != AV_NOPTS_VALUE && dec_->has_b_frames == 0 ? stamp : next_;
      next_ = number + 1;
      return true;
    }
    if (err != AVERROR(EAGAIN) || draining_) return false;
    av_packet_unref(packet_);
    const int read = av_read_frame(fmt_, packet_);
    if (read < 0) {
      draining_ = true;
      avcodec_send_packet(dec_, nullptr);
      continue;
    }
    // Empty chunks repeat the previous frame; handing one to the decoder would end its input.
    // A chunk cut short (a truncated file) would decode into a mix of two frames: it gives none.
    if (packet_->stream_index != stream_->index || packet_->size == 0 ||
        (packet_->flags & AV_PKT_FLAG_CORRUPT))
      continue;
    avcodec_send_packet(dec_, packet_);  // a damaged packet just gives no frame
  }
}

// A frame whose first plane is its luma (or grey) as plain little-endian samples of 8 to 16
// bits, one per pixel: the mask is that luma, full range, 8 bits. False for every other layout.
bool TAviInput::ConvertLuma(TDIB& target) {
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(frame_->format));
  if (!desc ||
      (desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_BITSTREAM |
                      AV_PIX_FMT_FLAG_FLOAT | AV_PIX_FMT_FLAG_BE | AV_PIX_FMT_FLAG_HWACCEL)))
    return false;
  const AVComponentDescriptor& luma = desc->comp[0];
  const int w = frame_->width, h = frame_->height, depth = luma.depth;
  // Bit-packed, shifted or interleaved samples go the long way.
  if (depth < 8 || depth > 16 || luma.plane != 0 || luma.shift != 0 || luma.offset != 0 ||
      luma.step != (depth > 8 ? 2 : 1) || !frame_->data[0] || frame_->linesize[0] < luma.step * w)
    return false;
  const bool grey = desc->nb_components <= 2;
  const std::string name = desc->name;
  const bool full = grey || frame_->color_range == AVCOL_RANGE_JPEG || name.rfind("yuvj", 0) == 0;
  // Limited range spans 16..235 scaled to the depth; full range 0..2^depth - 1.
  const double low = full ? 0 : 16 << (depth - 8);
  const double span = full ? (1 << depth) - 1 : 219 << (depth - 8);
  std::array<std::uint8_t, 65536> map{};
  const int levels = 1 << depth;
  for (int v = 0; v < levels; ++v)
    map[v] = static_cast<std::uint8_t>(std::clamp(std::lround((v - low) * 255.0 / span), 0L, 255L));
  MakeMask(target, w, h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0];
    std::uint8_t* dst = target.ScanLine(y);
    if (depth <= 8) {
      for (int x = 0; x < w; ++x) dst[x] = map[src[x]];
    } else {
      for (int x = 0; x < w; ++x) dst[x] = map[(src[2 * x] | src[2 * x + 1] << 8) & (levels - 1)];
    }
  }
  return true;
}

// Any other frame with a luma (1-bit, big-endian, packed, shifted, float, with alpha...): swscale
// makes it full-range 8-bit grey.
bool TAviInput::ConvertGrey(TDIB& target) {
  const int w = frame_->width, h = frame_->height;
  const AVPixelFormat format = static_cast<AVPixelFormat>(frame_->format);
  sws_ =
      sws_getCachedContext(sws_, w, h, format, w, h, AV_PIX_FMT_GRAY8,
                           SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT, nullptr, nullptr, nullptr);
  if (!sws_) return false;
  // The frame's own range where it states one; grey formats count as full range anyway.
  if (frame_->color_range != AVCOL_RANGE_UNSPECIFIED) {
    int* inv = nullptr;
    int* table = nullptr;
    int srcRange = 0, dstRange = 0, brightness = 0, contrast = 0, saturation = 0;
    if (sws_getColorspaceDetails(sws_, &inv, &srcRange, &table, &dstRange, &brightness, &contrast,
                                 &saturation) >= 0)
      sws_setColorspaceDetails(sws_, inv, frame_->color_range == AVCOL_RANGE_JPEG, table, 1,
                               brightness, contrast, saturation);
  }
  MakeMask(target, w, h);
  std::uint8_t* dst[4] = {target.Bits(), nullptr, nullptr, nullptr};
  int dstStride[4] = {static_cast<int>(target.WidthBytes()), 0, 0, 0};
  return sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, dstStride) == h;
}

// An 8-bit grey mask of that size; kept as it is when it has it already.
void TAviInput::MakeMask(TDIB& target, int w, int h) {
  if (target.Width() != w || target.Height() != h || target.BitCount() != 8)
    target.SetSize(w, h, 8);
  if (target.ColorTable() != GreyRamp()) target.SetColorTable(GreyRamp());
}

bool TAviInput::Convert(TDIB& target) {
  const int w = frame_->width, h = frame_->height;
  if (w <= 0 || h <= 0) return false;
  // AVI keeps giving colour frames as before; its grey streams (our FFV1 masks) come as masks.
  const AVPixelFormat format = static_cast<AVPixelFormat>(frame_->format);
  const bool grey = format == AV_PIX_FMT_GRAY8 || format == AV_PIX_FMT_GRAY16LE;
  const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(format);
  if (!desc || !FrameFits(w, h)) return false;
  // Every format with a luma gives a mask: plain samples directly, the rest through swscale.
  const bool luma = !(desc->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_PAL));
  if ((counted_ && luma) || grey) return ConvertLuma(target) || ConvertGrey(target);
  if (frame_->format == AV_PIX_FMT_PAL8) {
    target.SetSize(w, h, 8);
    TColorTable table{};
    for (int i = 0; i < 256; ++i) {
      std::uint32_t argb = 0;
      std::memcpy(&argb, frame_->data[1] + 4 * i, 4);
      table[i] = TRGBQuad{static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 8),
                          static_cast<std::uint8_t>(argb >> 16), 0};
    }
    // The format's palette wins over what the decoder made of the frame.
    for (std::size_t i = 0; i < formatPalette_.size(); ++i) table[i] = formatPalette_[i];
    // Rebuilding the table's nearest-colour cache every frame would cost more than the copy.
    if (target.ColorTable() != table) target.SetColorTable(table);
    for (int y = 0; y < h; ++y)
      std::memcpy(target.ScanLine(y),
                  frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0], w);
    return true;
  }
  sws_ = sws_getCachedContext(sws_, w, h, static_cast<AVPixelFormat>(frame_->format), w, h,
                              AV_PIX_FMT_BGR24, SWS_POINT | SWS_ACCURATE_RND | SWS_BITEXACT,
                              nullptr, nullptr, nullptr);
  if (!sws_) return false;
  target.SetSize(w, h, 24);
  std::uint8_t* dst[4] = {target.Bits(), nullptr, nullptr, nullptr};
  int dstStride[4] = {static_cast<int>(target.WidthBytes()), 0, 0, 0};
  sws_scale(sws_, frame_->data, frame_->linesize, 0, h, dst, dstStride);
  return true;
}
