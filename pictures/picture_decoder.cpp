/*
 * Decodes one picture slot's MPEG-2 stream with libavcodec and returns it twice: the luma plane as
 * decoded, and a BGR frame converted by libswscale with the colour matrix and range the stream
 * declares. The padded stream goes in as one packet, and the decoder is then drained so the single
 * picture comes out. A Decoder holder releases the libav objects on every exit, including each
 * StreamError.
 */
#include "pictures/picture_decoder.h"

#include <cstring>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

namespace orvane::pictures {

namespace {

// Owns what DecodeStream allocates; the destructor frees it whether DecodeStream returns or
// throws.
struct Decoder {
  AVCodecContext* context = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  SwsContext* sws = nullptr;
  ~Decoder() {
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
  }
};

// Both BT.2020 variants share one coefficient set, and an unspecified or unlisted matrix is
// treated as BT.601.
int SwsColourspace(AVColorSpace space) {
  switch (space) {
    case AVCOL_SPC_BT709:
      return SWS_CS_ITU709;
    case AVCOL_SPC_FCC:
      return SWS_CS_FCC;
    case AVCOL_SPC_SMPTE240M:
      return SWS_CS_SMPTE240M;
    case AVCOL_SPC_BT2020_NCL:
    case AVCOL_SPC_BT2020_CL:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_ITU601;
  }
}

}  // namespace

DecodedPicture DecodeStream(std::span<const std::uint8_t> stream) {
  Decoder d;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MPEG2VIDEO);
  if (!codec) throw StreamError("libavcodec has no MPEG-2 decoder");
  d.context = avcodec_alloc_context3(codec);
  d.packet = av_packet_alloc();
  d.frame = av_frame_alloc();
  if (!d.context || !d.packet || !d.frame) throw std::bad_alloc();
  // A damaged stream is reported by the exception; the decoder's own complaints stay off stderr.
  d.context->log_level_offset = 24;
  d.context->thread_count = 1;
  if (avcodec_open2(d.context, codec, nullptr) < 0) throw StreamError("the MPEG-2 decoder cannot be opened");

  // The decoder reads a little past the end of its input.
  std::vector<std::uint8_t> padded(stream.begin(), stream.end());
  padded.resize(stream.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  d.packet->data = padded.data();
  // The size is the stream's own length; the zeroed padding is only there to be read past.
  d.packet->size = static_cast<int>(stream.size());
  // An intra picture comes out only when the decoder is flushed.
  if (!stream.empty()) avcodec_send_packet(d.context, d.packet);
  // The null packet drains the decoder, and only the first frame is taken; an empty stream sends
  // only this, so the receive fails and StreamError follows.
  avcodec_send_packet(d.context, nullptr);
  if (avcodec_receive_frame(d.context, d.frame) < 0) throw StreamError("no picture in the stream");
  const AVFrame* f = d.frame;
  if (f->width != kFrameWidth || f->height != kFrameHeight)
    throw StreamError("the stream holds a " + std::to_string(f->width) + " x " + std::to_string(f->height) +
                      " picture, not 704 x 576");

  DecodedPicture out;
  out.luma.resize(kFramePixels);
  // Row by row because linesize may exceed the width; out.luma keeps exactly 704 bytes per row.
  for (int y = 0; y < kFrameHeight; ++y)
    std::memcpy(out.luma.data() + static_cast<std::size_t>(y) * kFrameWidth,
                f->data[0] + static_cast<std::ptrdiff_t>(y) * f->linesize[0], kFrameWidth);

  d.sws = sws_getContext(f->width, f->height, static_cast<AVPixelFormat>(f->format), kFrameWidth,
                         kFrameHeight, AV_PIX_FMT_BGR24, SWS_BILINEAR | SWS_ACCURATE_RND | SWS_FULL_CHR_H_INT,
                         nullptr, nullptr, nullptr);
  if (!d.sws) throw StreamError("libswscale cannot convert the decoded picture");
  const int* coefficients = sws_getCoefficients(SwsColourspace(f->colorspace));
  // The source is full range only when the frame says so; the output is full range, with contrast
  // and saturation at unity in 16.16 fixed point.
  sws_setColorspaceDetails(d.sws, coefficients, f->color_range == AVCOL_RANGE_JPEG ? 1 : 0, coefficients, 1,
                           0, 1 << 16, 1 << 16);
  // Written bottom row first, as the frames of the pipeline are kept.
  out.frame.resize(kFrameBytes);
  // Starting at the last row with a negative stride puts source row 0 at the end of out.frame.
  std::uint8_t* dst[1] = {out.frame.data() + (kFrameHeight - 1) * kRowBytes};
  const int dstStride[1] = {-static_cast<int>(kRowBytes)};
  sws_scale(d.sws, f->data, f->linesize, 0, f->height, dst, dstStride);
  return out;
}

}  // namespace orvane::pictures
