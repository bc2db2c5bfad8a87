// What the receiver will show: a picture slot's MPEG-2 stream decoded by libavcodec, as the frame the
// previews take and as the luma plane a quality figure compares with the frame that was encoded.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "pictures/picture_pipeline.h"

namespace orvane::pictures {

// A stream in which libavcodec finds no 704 x 576 picture.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct DecodedPicture {
  Frame frame;                     // rows bottom-up, blue-green-red, like the work file
  std::vector<std::uint8_t> luma;  // Y as decoded (studio range), rows top-down, 704 per row
};

// Decodes the first picture of `stream`, converting its colours with the matrix and range the stream names.
// Throws StreamError.
DecodedPicture DecodeStream(std::span<const std::uint8_t> stream);

}  // namespace orvane::pictures
