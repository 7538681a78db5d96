/*
 * Writes frames of one picture size to a video file, AVI, MP4, WebM, Matroska or GIF by the file
 * name. Create opens the muxer and stream, opens an encoder for the chosen codec (AVI falls back
 * to uncompressed frames when none opens) and writes the header; a failure after the file is
 * opened removes it. Write takes frames in rising index order down one of three paths: raw
 * packets, encoded frames, or GIF, where true-colour frames are deflated into a temporary file
 * until Close builds one shared palette and encodes them. Every packet passes Mux, which flushes
 * so write errors show at that frame, and Failed turns FFmpeg errors into result codes.
 */
#include <libdeflate.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "shared/video/avi_streams.h"
#include "shared/video/avi_video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace {

// The input each encoder gets: true colour kept exact for the lossless ones.
AVPixelFormat EncoderPixelFormat(const TVideoCodec& codec) {
  // Any encoder not listed gets planar 4:2:0 YUV; GIF takes palette indices and MJPEG full-range
  // YUV.
  const std::string name = codec.encoder;
  if (name == "ffv1") return AV_PIX_FMT_BGR0;
  if (name == "huffyuv") return AV_PIX_FMT_BGRA;
  if (name == "utvideo") return AV_PIX_FMT_GBRP;
  if (name == "libx264rgb") return AV_PIX_FMT_BGR24;
  if (name == "gif") return AV_PIX_FMT_PAL8;
  if (name == "mjpeg") return AV_PIX_FMT_YUVJ420P;
  return AV_PIX_FMT_YUV420P;
}

// A depth mask: 8 bits whose table is the grey ramp, index = grey.
bool IsGreyMask(const TDIB& picture) {
  // Only an 8-bit picture whose table maps every index i to grey i counts; any other table means
  // the indices are not grey levels.
  if (picture.BitCount() != 8) return false;
  const TColorTable& table = picture.ColorTable();
  for (int i = 0; i < 256; ++i)
    if (table[i].rgbRed != i || table[i].rgbGreen != i || table[i].rgbBlue != i) return false;
  return true;
}

// The lossless encoders that store one grey plane as it is.
bool EncoderTakesGrey(const TVideoCodec& codec) { return std::string(codec.encoder) == "ffv1"; }

// FFV1 slices: 2 x 2, each coded on its own thread, so that every core takes a share of a frame.
const int kFfv1Slices = 4;
// VP9 in real-time mode at its fastest: random dots are noise to it, and the good mode takes
// twice as long for 0.8 dB.
const int kVp9Speed = 8;
// The speed preset of H.264 when the options name none.
const char kX264DefaultPreset[] = "veryfast";

void ApplyPreset(AVCodecContext* enc, const TEncoderSettings& s) {
  // An empty preset leaves the encoder's own default.
  if (!s.preset.empty()) av_opt_set(enc->priv_data, "preset", s.preset.c_str(), 0);
}

void ApplySettings(AVCodecContext* enc, const TVideoCodec& codec, const TEncoderSettings& s,
                   bool avi) {
  // Zero or negative values leave the encoder's defaults.
  if (s.gopSize > 0) enc->gop_size = s.gopSize;
  if (s.bitRate > 0) enc->bit_rate = s.bitRate;
  const std::string name = codec.encoder;
  // QP 0 makes the RGB H.264 encoder lossless.
  if (name == "libx264rgb") av_opt_set_int(enc->priv_data, "qp", 0, 0);
  const bool crf = name == "libx264" || name == "libvpx-vp9";
  // CRF applies only when no bit rate is set; a given bit rate takes over.
  if (crf && s.bitRate == 0 && s.crf >= 0) av_opt_set_int(enc->priv_data, "crf", s.crf, 0);
  if (name == "ffv1") {
    // Version 3 with slices coded on every core; each slice carries a checksum.
    enc->level = 3;
    // A picture one pixel wide or high has room for one slice only.
    enc->slices = enc->width >= 2 && enc->height >= 2 ? kFfv1Slices : 1;
    // thread_count 0 lets the codec choose the number of threads.
    enc->thread_count = 0;
    enc->thread_type = FF_THREAD_SLICE;
    av_opt_set_int(enc->priv_data, "slicecrc", 1, 0);
  }
  if (name == "libvpx-vp9") {
    enc->thread_count = 0;
    av_opt_set_int(enc->priv_data, "row-mt", 1, 0);
    av_opt_set(enc->priv_data, "deadline", "realtime", 0);
    av_opt_set_int(enc->priv_data, "cpu-used", kVp9Speed, 0);
  }
  // Outside AVI, H.264 with no named preset gets the fast default; in AVI it keeps the encoder's
  // own.
  if (name == "libx264" && !avi && s.preset.empty())
    av_opt_set(enc->priv_data, "preset", kX264DefaultPreset, 0);
  // The CRF encoders stop here and never take the fixed quantiser below.
  if (crf) return ApplyPreset(enc, s);
  if (s.qscale > 0) {
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    // FF_QP2LAMBDA turns a quantiser into the lambda scale of global_quality; SendFrame copies it
    // into each frame.
    enc->global_quality = FF_QP2LAMBDA * s.qscale;
  }
  ApplyPreset(enc, s);
}

}  // namespace

std::unique_ptr<TAviOutput> TAviOutput::Create(const TDIB& picture, const std::string& fileName,
                                               int framesPerSecond, const TCompressOptions& options,
                                               std::int32_t& code) {
  std::unique_ptr<TAviOutput> out(new TAviOutput);
  // The copied picture fixes the size, depth and colour table of every frame written.
  out->picture_ = picture;
  out->fps_ = framesPerSecond;
  // Uncompressed AVI stores 8-bit frames with their palette or 24-bit ones; any other depth is
  // turned into 24 bits by TrueColorRows.
  out->rawBits_ = picture.BitCount() == 8 ? 8 : 24;
  const TVideoContainer container = VideoContainerOfName(fileName);
  // A name of no known container is written as AVI.
  out->container_ = container == TVideoContainer::None ? TVideoContainer::Avi : container;
  code = out->OpenFile(fileName, framesPerSecond);
  if (code != 0) return nullptr;  // nothing was made: nothing to remove (a folder stays)
  const bool avi = out->container_ == TVideoContainer::Avi;
  const TVideoCodec* codec =
      avi ? FindAvailableCodec(options.fccHandler) : ContainerCodec(out->container_);
  // Only AVI checks the size with the codec; other containers let OpenEncoder crop an odd edge for
  // 4:2:0 codecs. An encoder that fails to open leaves codec_ null, and AVI then writes
  // uncompressed frames.
  if (codec && (!avi || CodecAcceptsSize(*codec, picture.Width(), picture.Height())))
    out->OpenEncoder(*codec, options, framesPerSecond);
  // Only AVI has uncompressed frames to fall back on.
  if (!avi && !out->codec_) code = codec ? avierr::kCantCompress : avierr::kNoCompressor;
  // The header comes after the encoder, as it needs the stream's codec parameters.
  if (code == 0) code = out->WriteHeader();
  if (code != 0) {
    out.reset();
    // out.reset closes every handle before the partly written file is deleted.
    std::remove(fileName.c_str());
  }
  return out;
}

std::int32_t TAviOutput::OpenFile(const std::string& fileName, int fps) {
  const char* format = "avi";
  if (container_ == TVideoContainer::Mp4) format = "mp4";
  if (container_ == TVideoContainer::WebM) format = "webm";
  if (container_ == TVideoContainer::Mkv) format = "matroska";
  if (container_ == TVideoContainer::Gif) format = "gif";
  // FFmpeg muxer names, AVI unless the container says otherwise.
  if (avformat_alloc_output_context2(&fmt_, nullptr, format, fileName.c_str()) < 0 || !fmt_)
    return avierr::kMemory;
  stream_ = avformat_new_stream(fmt_, nullptr);
  packet_ = av_packet_alloc();
  if (!stream_ || !packet_) return avierr::kMemory;
  // Time base 1/fps makes a frame's index its timestamp; the muxer may change it, which Mux
  // accounts for.
  stream_->time_base = AVRational{1, fps};
  stream_->avg_frame_rate = AVRational{fps, 1};
  av_dict_set(&stream_->metadata, "title", kAviStreamName, 0);
  if (avio_open(&fmt_->pb, fileName.c_str(), AVIO_FLAG_WRITE) < 0) return avierr::kFileOpen;
  return 0;
}

bool TAviOutput::OpenEncoder(const TVideoCodec& codec, const TCompressOptions& options, int fps) {
  const AVCodec* encoder = avcodec_find_encoder_by_name(codec.encoder);
  enc_ = encoder ? avcodec_alloc_context3(encoder) : nullptr;
  frame_ = av_frame_alloc();
  // The comma expression frees whatever was allocated, then returns false.
  if (!enc_ || !frame_) return FreeEncoder(), false;
  const bool avi = container_ == TVideoContainer::Avi;
  // Outside AVI a 4:2:0 codec drops an odd last column or row rather than refuse the picture.
  const int even = !avi && codec.evenSize ? ~1 : ~0;
  enc_->width = picture_.Width() & even;
  enc_->height = picture_.Height() & even;
  // Grey masks go to FFV1 as one 8-bit plane; every other case converts from BGR.
  grey_ = IsGreyMask(picture_) && EncoderTakesGrey(codec);
  enc_->pix_fmt = grey_ ? AV_PIX_FMT_GRAY8 : EncoderPixelFormat(codec);
  enc_->time_base = AVRational{1, fps};
  enc_->framerate = AVRational{fps, 1};
  enc_->max_b_frames = avi ? 0 : enc_->max_b_frames;  // AVI: decode order = display order
  // Containers that keep codec headers in their own header need them out of band.
  if (fmt_->oformat->flags & AVFMT_GLOBALHEADER) enc_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  ApplySettings(enc_, codec, MapCompressOptions(codec, options), avi);
  frame_->format = enc_->pix_fmt;
  frame_->width = enc_->width;
  frame_->height = enc_->height;
  // Point sampling for lossless codecs keeps the conversion from blending neighbouring pixels;
  // lossy ones use bilinear.
  const int flags = codec.kind == TCodecKind::kLossless ? SWS_POINT : SWS_BILINEAR;
  // Grey masks and palette input are copied or mapped without swscale.
  if (!grey_ && enc_->pix_fmt != AV_PIX_FMT_PAL8)
    sws_ = sws_getContext(enc_->width, enc_->height, AV_PIX_FMT_BGR24, enc_->width,
                          enc_->height, enc_->pix_fmt, flags | SWS_ACCURATE_RND | SWS_BITEXACT,
                          nullptr, nullptr, nullptr);
  const bool converter = grey_ || enc_->pix_fmt == AV_PIX_FMT_PAL8 || sws_;
  // A zero size comes from cropping a one-pixel edge, e.g. a picture 1 pixel wide cropped to 0.
  if (enc_->width <= 0 || enc_->height <= 0 || !converter ||
      avcodec_open2(enc_, encoder, nullptr) < 0 || av_frame_get_buffer(frame_, 0) < 0 ||
      avcodec_parameters_from_context(stream_->codecpar, enc_) < 0)
    return FreeEncoder(), false;
  // AVI stores the codec's FourCC; other containers choose their own tag.
  stream_->codecpar->codec_tag = avi ? codec.fourcc : 0;
  codec_ = &codec;
  // True-colour pictures for GIF need one palette over all frames, so their frames are spooled in
  // a temporary file, which tmpfile removes on close.
  if (enc_->pix_fmt == AV_PIX_FMT_PAL8 && picture_.BitCount() != 8) {
    gifPalette_ = std::make_unique<TAnimationPalette>();
    gifFrames_ = std::tmpfile();
    if (!gifFrames_) return FreeEncoder(), false;
  }
  return true;
}

void TAviOutput::FreeEncoder() {
  // Every pointer is left null, so this may run again from a failed OpenEncoder and from the
  // destructor.
  if (gifFrames_) std::fclose(gifFrames_);
  gifFrames_ = nullptr;
  libdeflate_free_compressor(gifDeflate_);
  gifDeflate_ = nullptr;
  gifPalette_.reset();
  avcodec_free_context(&enc_);
  av_frame_free(&frame_);
  sws_freeContext(sws_);
  sws_ = nullptr;
  codec_ = nullptr;
}

std::int32_t TAviOutput::WriteHeader() {
  AVCodecParameters* par = stream_->codecpar;
  // Without an encoder the stream is described afresh as uncompressed video: paletted 8-bit or
  // BGR24.
  if (!enc_) {
    avcodec_parameters_free(&stream_->codecpar);
    stream_->codecpar = par = avcodec_parameters_alloc();
    if (!par) return avierr::kMemory;
    par->codec_type = AVMEDIA_TYPE_VIDEO;
    par->codec_id = AV_CODEC_ID_RAWVIDEO;
    par->codec_tag = 0;
    par->format = rawBits_ == 8 ? AV_PIX_FMT_PAL8 : AV_PIX_FMT_BGR24;
    par->width = picture_.Width();
    par->height = picture_.Height();
    par->bits_per_coded_sample = rawBits_;
  }
  AVDictionary* opts = nullptr;
  if (container_ == TVideoContainer::Avi)  // bottom-up rows, positive height: players agree
    av_dict_set(&opts, "flipped_raw_rgb", "1", 0);
  if (container_ == TVideoContainer::Mp4)  // the index first, so a browser plays while loading
    av_dict_set(&opts, "movflags", "+faststart", 0);
  if (container_ == TVideoContainer::Gif) av_dict_set(&opts, "loop", "0", 0);  // for ever
  // avformat_write_header takes the options it knows and leaves the rest in opts, so the
  // dictionary is freed either way.
  const int err = avformat_write_header(fmt_, &opts);
  av_dict_free(&opts);
  if (err < 0) return Failed(err, avierr::kBadFormat);
  // From here on Write accepts frames and the destructor closes the file.
  closed_ = false;
  return 0;
}

std::int32_t TAviOutput::Write(const std::uint8_t* bits, std::int64_t index) {
  if (closed_) return avierr::kBadHandle;
  // Indices must rise but may skip; only one below nextIndex_ is refused.
  if (!bits || index < nextIndex_) return avierr::kBadParam;
  const std::int32_t code = !enc_                               ? WriteRaw(bits, index)
                           : enc_->pix_fmt == AV_PIX_FMT_PAL8 ? WriteGif(bits, index)
                                                              : WriteEncoded(bits, index);
  // A failed frame leaves nextIndex_ as it was, so the same index may be tried again.
  if (code == 0) nextIndex_ = index + 1;
  return code;
}

// True-colour rows (top-down BGR) of one frame in the picture's layout.
const std::uint8_t* TAviOutput::TrueColorRows(const std::uint8_t* bits, int& stride) {
  // 24-bit rows are used in place, 8-bit indices expand through the table, and other depths go
  // through ToTrueColor.
  const int w = picture_.Width(), h = picture_.Height();
  if (picture_.BitCount() == 24) {
    stride = static_cast<int>(picture_.WidthBytes());
    return bits;
  }
  // The frame is copied into the picture so its methods can read it; bits must hold
  // picture_.Size() bytes.
  std::memcpy(picture_.Bits(), bits, picture_.Size());
  if (picture_.BitCount() != 8) {
    const TDIB rgb = picture_.ToTrueColor();
    rgb_.assign(rgb.Bits(), rgb.Bits() + rgb.Size());
    stride = static_cast<int>(rgb.WidthBytes());
    return rgb_.data();
  }
  // 8-bit rows expand to packed BGR, 3 bytes per pixel with no padding.
  stride = w * 3;
  rgb_.resize(static_cast<std::size_t>(stride) * h);
  const TColorTable& table = picture_.ColorTable();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* src = picture_.ScanLine(y);
    std::uint8_t* dst = rgb_.data() + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < w; ++x, dst += 3) {
      const TRGBQuad& q = table[src[x]];
      dst[0] = q.rgbBlue, dst[1] = q.rgbGreen, dst[2] = q.rgbRed;
    }
  }
  return rgb_.data();
}

std::int32_t TAviOutput::WriteRaw(const std::uint8_t* bits, std::int64_t index) {
  int srcStride = 0;
  const std::uint8_t* src = bits;
  if (rawBits_ == 8) {
    srcStride = static_cast<int>(picture_.WidthBytes());
  } else {
    src = TrueColorRows(bits, srcStride);
  }
  const int h = picture_.Height();
  // Rows are padded to 4 bytes; e.g. width 5 at 24 bits: 15 bytes round up to 16.
  const int rowBytes = rawBits_ == 8 ? srcStride : (picture_.Width() * 3 + 3) & ~3;
  av_packet_unref(packet_);
  if (av_new_packet(packet_, rowBytes * h) < 0) return avierr::kMemory;
  for (int y = 0; y < h; ++y)  // bottom-up, as the file stores them
    std::memcpy(packet_->data + static_cast<std::size_t>(h - 1 - y) * rowBytes,
                src + static_cast<std::size_t>(y) * srcStride, std::min(rowBytes, srcStride));
  // The palette rides as side data on the first packet muxed; paletteSent_ is set only after Mux
  // succeeds, so a failed first frame sends it again.
  if (rawBits_ == 8 && !paletteSent_) {
    std::uint8_t* side = av_packet_new_side_data(packet_, AV_PKT_DATA_PALETTE, AVPALETTE_SIZE);
    if (!side) return avierr::kMemory;
    for (int i = 0; i < 256; ++i) {
      const TRGBQuad& q = picture_.ColorTable()[i];
      // Side-data palette entries are ARGB words with full alpha.
      const std::uint32_t argb = 0xFF000000u | (std::uint32_t{q.rgbRed} << 16) |
                                 (std::uint32_t{q.rgbGreen} << 8) | q.rgbBlue;
      std::memcpy(side + 4 * i, &argb, 4);
    }
  }
  // Each uncompressed frame stands alone, so each is a key frame.
  packet_->flags |= AV_PKT_FLAG_KEY;
  packet_->pts = packet_->dts = index;
  // In units of 1/fps the index is the timestamp; Mux rescales it to the stream's time base.
  packet_->duration = 1;
  const std::int32_t code = Mux(packet_);
  if (code == 0) paletteSent_ = true;
  return code;
}

std::int32_t TAviOutput::WriteEncoded(const std::uint8_t* bits, std::int64_t index) {
  if (av_frame_make_writable(frame_) < 0) return avierr::kMemory;
  if (grey_) {  // the mask's rows are its grey plane
    const std::size_t stride = picture_.WidthBytes();
    for (int y = 0; y < enc_->height; ++y)
      std::memcpy(frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0],
                  bits + y * stride, enc_->width);
  } else {
    int stride = 0;
    const std::uint8_t* rows = TrueColorRows(bits, stride);
    // Converts BGR24 to the encoder's format at the cropped size, so an odd last row or column is
    // left out.
    sws_scale(sws_, &rows, &stride, 0, enc_->height, frame_->data, frame_->linesize);
  }
  return SendFrame(index);
}

std::int32_t TAviOutput::SendFrame(std::int64_t index) {
  // Timestamps are indices, so skipped indices leave gaps in time.
  frame_->pts = index;
  // The MPEG-style encoders take a fixed quantiser from each frame, not from the context.
  if (enc_->flags & AV_CODEC_FLAG_QSCALE) frame_->quality = enc_->global_quality;
  // frame_ keeps its buffers; av_frame_make_writable before the next fill copies them if the
  // encoder still refers to them.
  const int err = avcodec_send_frame(enc_, frame_);
  if (err < 0) return Failed(err, avierr::kInternal);  // the encoder refused the frame
  // Draining after each frame keeps the encoder's output from piling up.
  return Drain();
}

// Sets the GIF frame's table (ARGB words) from a colour table.
void SetFramePalette(AVFrame* frame, const TColorTable& table) {
  for (int i = 0; i < 256; ++i) {
    const std::uint32_t argb = 0xFF000000u | (std::uint32_t{table[i].rgbRed} << 16) |
                               (std::uint32_t{table[i].rgbGreen} << 8) | table[i].rgbBlue;
    std::memcpy(frame->data[1] + 4 * i, &argb, 4);
  }
}

// 8-bit frames go out with their own table; true-colour ones wait for the table of all frames.
std::int32_t TAviOutput::WriteGif(const std::uint8_t* bits, std::int64_t index) {
  const int w = enc_->width, h = enc_->height;
  // gifPalette_ exists only for pictures that are not 8-bit, as OpenEncoder set it up.
  if (!gifPalette_) {
    if (av_frame_make_writable(frame_) < 0) return avierr::kMemory;
    for (int y = 0; y < h; ++y)
      std::memcpy(frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0],
                  bits + y * picture_.WidthBytes(), w);
    SetFramePalette(frame_, picture_.ColorTable());
    return SendFrame(index);
  }
  int stride = 0;
  const std::uint8_t* rows = TrueColorRows(bits, stride);
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  gifFrame_.resize(rowBytes * h);
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = rows + static_cast<std::ptrdiff_t>(y) * stride;
    // Each row's colours count towards the shared palette before the frame is spooled.
    gifPalette_->Add(row, w);
    std::memcpy(gifFrame_.data() + rowBytes * y, row, rowBytes);
  }
  // Deflated at its fastest: a long animation would otherwise spool gigabytes.
  if (!gifDeflate_) gifDeflate_ = libdeflate_alloc_compressor(1);
  if (!gifDeflate_) return avierr::kMemory;
  // Sized to the worst case, so compression reports 0 only on an internal failure; this size also
  // bounds each record when EncodeGifFrames reads it back.
  gifPacked_.resize(libdeflate_deflate_compress_bound(gifDeflate_, gifFrame_.size()));
  const std::uint64_t packed = libdeflate_deflate_compress(
      gifDeflate_, gifFrame_.data(), gifFrame_.size(), gifPacked_.data(), gifPacked_.size());
  if (packed == 0) return avierr::kInternal;
  // Each record is the 8-byte packed length followed by the deflate data; a failed write reports
  // errno when set, else EIO.
  if (std::fwrite(&packed, sizeof packed, 1, gifFrames_) != 1 ||
      std::fwrite(gifPacked_.data(), 1, packed, gifFrames_) != packed)
    return Failed(AVERROR(errno ? errno : EIO), avierr::kFileWrite);
  // The index list keeps the order and numbers of the spooled frames for the replay.
  gifIndices_.push_back(index);
  return 0;
}

std::int32_t TAviOutput::EncodeGifFrames() {
  // Built once, after every frame has been added.
  const TColorTable& table = gifPalette_->Build();
  const int w = enc_->width, h = enc_->height;
  const std::size_t rowBytes = static_cast<std::size_t>(w) * 3;
  gifFrame_.resize(rowBytes * h);
  libdeflate_decompressor* inflate = libdeflate_alloc_decompressor();
  if (!inflate) return avierr::kMemory;
  // Replays the spool from its start in the order written.
  std::rewind(gifFrames_);
  std::int32_t code = 0;
  for (const std::int64_t index : gifIndices_) {
    std::uint64_t packed = 0;
    std::size_t unpacked = 0;
    // A stored length above the buffer, a short read, or data that does not inflate to exactly
    // width x height x 3 bytes ends the replay as a read error.
    if (std::fread(&packed, sizeof packed, 1, gifFrames_) != 1 || packed > gifPacked_.size() ||
        std::fread(gifPacked_.data(), 1, packed, gifFrames_) != packed ||
        libdeflate_deflate_decompress(inflate, gifPacked_.data(), packed, gifFrame_.data(),
                                      gifFrame_.size(), &unpacked) != LIBDEFLATE_SUCCESS ||
        unpacked != gifFrame_.size()) {
      code = avierr::kFileRead;
      break;
    }
    if (av_frame_make_writable(frame_) < 0) {
      code = avierr::kMemory;
      break;
    }
    // Each row maps through the palette's nearest-entry lookup into the frame's index plane.
    for (int y = 0; y < h; ++y)
      gifPalette_->Map(gifFrame_.data() + rowBytes * y, w,
                       frame_->data[0] + static_cast<std::ptrdiff_t>(y) * frame_->linesize[0]);
    SetFramePalette(frame_, table);
    if ((code = SendFrame(index)) != 0) break;
  }
  libdeflate_free_decompressor(inflate);
  return code;
}

// Writes every packet the encoder has ready.
std::int32_t TAviOutput::Drain() {
  for (;;) {
    av_packet_unref(packet_);
    const int err = avcodec_receive_packet(enc_, packet_);
    // EAGAIN means the encoder wants more input, EOF that it is fully drained; neither is an
    // error.
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return 0;
    if (err < 0) return Failed(err, avierr::kCompressor);
    const std::int32_t code = Mux(packet_);
    if (code != 0) return code;
  }
}

// The result code of an FFmpeg error; the system's own reason is kept for a failed write.
std::int32_t TAviOutput::Failed(int err, std::int32_t fallback) {
  // Disk and file-system errors keep their errno in systemError_ and report kFileWrite; out of
  // memory reports kMemory; anything else gives the caller's fallback.
  switch (err) {
    case AVERROR(ENOSPC):
    case AVERROR(EDQUOT):
    case AVERROR(EFBIG):
    case AVERROR(EIO):
    case AVERROR(EPIPE):
    case AVERROR(EROFS):
    case AVERROR(EACCES):
      systemError_ = AVUNERROR(err);
      return avierr::kFileWrite;
    case AVERROR(ENOMEM):
      return avierr::kMemory;
    default:
      return fallback;
  }
}

std::int32_t TAviOutput::Mux(AVPacket* packet) {
  packet->stream_index = stream_->index;
  // The muxer may have changed the stream's time base while writing the header.
  av_packet_rescale_ts(packet, AVRational{1, fps_}, stream_->time_base);
  const int err = av_write_frame(fmt_, packet);
  if (err < 0) return Failed(err, avierr::kBadParam);
  avio_flush(fmt_->pb);  // so that a full disk shows at this frame, not at the end
  // The flush may meet an error even when av_write_frame succeeded; pb->error holds it.
  if (fmt_->pb->error < 0) return Failed(fmt_->pb->error, avierr::kFileWrite);
  return 0;
}

std::int32_t TAviOutput::Close() {
  if (closed_) return avierr::kBadHandle;
  // Set first, so Close runs once even when a step fails.
  closed_ = true;
  // Spooled GIF frames are encoded now that all colours are known.
  std::int32_t code = gifFrames_ ? EncodeGifFrames() : 0;
  // A null frame starts draining, so delayed packets are written before the trailer.
  if (code == 0 && enc_ && avcodec_send_frame(enc_, nullptr) >= 0) code = Drain();
  // The trailer is written even after a failure; the first error is the one returned.
  const int err = av_write_trailer(fmt_);
  if (code == 0 && err < 0) code = Failed(err, avierr::kFileWrite);
  if (code == 0 && fmt_->pb->error < 0) code = Failed(fmt_->pb->error, avierr::kFileWrite);
  // avio_closep also flushes, so its error counts as a write error when nothing failed before.
  if (const int closed = avio_closep(&fmt_->pb); closed < 0 && code == 0)
    code = Failed(closed, avierr::kFileWrite);
  return code;
}

TAviOutput::~TAviOutput() {
  // Close runs here when the caller did not call it; its result is lost.
  if (!closed_) Close();
  FreeEncoder();
  av_packet_free(&packet_);
  if (fmt_) {
    // Close leaves pb null; otherwise it is closed here.
    if (fmt_->pb) avio_closep(&fmt_->pb);
    avformat_free_context(fmt_);
  }
}
