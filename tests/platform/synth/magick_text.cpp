// ImageMagick's convert, asked for a monochrome PBM.
#include "tests/platform/synth/magick_text.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace ocr_test {

// Draws a text by running ImageMagick's convert through the shell, then reads back the PBM file it
// wrote and removes it. The picture is filled in only once the exit status, the P4 mark, the size
// and the full count of pixel bytes all hold; otherwise it stays 0 by 0.
DrawnText DrawText(const std::string& hostPath, const std::string& text, int width, int height, int pointSize,
                   int x, int baseline) {
  const std::string command = "convert -size " + std::to_string(width) + "x" + std::to_string(height) +
                              " xc:white -font DejaVu-Sans-Bold -pointsize " + std::to_string(pointSize) +
                              " -fill black -annotate +" + std::to_string(x) + "+" + std::to_string(baseline) +
                              " '" + text + "' -monochrome pbm:'" + hostPath + "' 2>/dev/null";
  DrawnText out;
  if (std::system(command.c_str()) != 0) return out;
  std::ifstream in(hostPath, std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  // Exactly one blank separates header from pixels; skipping more would swallow pixel bytes that
  // happen to equal white space.
  in.get();
  if (magic == "P4" && w == width && h == height) {
    std::vector<std::uint8_t> bits(static_cast<std::size_t>((w + 7) / 8) * static_cast<std::size_t>(h));
    if (in.read(reinterpret_cast<char*>(bits.data()), static_cast<std::streamsize>(bits.size()))) {
      out.width = w;
      out.height = h;
      out.bits = std::move(bits);
    }
  }
  in.close();
  std::remove(hostPath.c_str());
  return out;
}

}  // namespace ocr_test
