// The stored-image format shared by the image catalogue and the drawing primitives:
// byte 0 = rows - 1, byte 1 = columns - 1, then the cells row by row, each a code
// page 437 character byte followed by an attribute byte.
#pragma once

#include <cstdint>
#include <vector>

namespace morva {

using ScreenImage = std::vector<uint8_t>;

inline int ImageRows(const ScreenImage& image) {
  return image[0] + 1;
}
inline int ImageColumns(const ScreenImage& image) {
  return image[1] + 1;
}

// Offset of the cell (column, row) of an image, both counted from 1, in its bytes.
inline size_t ImageCellOffset(const ScreenImage& image, int column, int row) {
  return 2 + 2 * static_cast<size_t>((row - 1) * ImageColumns(image) + (column - 1));
}
inline uint8_t ImageCharacter(const ScreenImage& image, int column, int row) {
  return image[ImageCellOffset(image, column, row)];
}
inline uint8_t ImageAttribute(const ScreenImage& image, int column, int row) {
  return image[ImageCellOffset(image, column, row) + 1];
}

}  // namespace morva
