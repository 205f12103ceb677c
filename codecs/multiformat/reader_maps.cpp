// Palette and gray output of 24-bit sources.
#include "codecs/multiformat/reader_maps.h"

#include <cstring>

#include "codecs/multiformat/codec_error.h"
#include "codecs/multiformat/codec_io.h"

// Reduces 24-bit rows to palette indexes or gray levels through a ColorMap. funcReaderMapInit sets
// up the map and, for gray output, a scratch of 8 rows; funcReaderMapRows can then be called for
// any number of rows, and funcReaderMapFree ends the use. If the setup fails midway, what it took
// stays in the ReaderMap for funcReaderMapFree.
int funcReaderMapInit(DecompStruct* ds, ReaderMap* m, int width) {
  std::memset(m, 0, sizeof *m);
  if (ds->paletteOut == nullptr) return funcCodecFail(kCodecNoPalette);
  m->width = width;
  m->grayOutput = ds->outputKind == 1;
  m->map.channels = m->grayOutput ? 1 : (ds->channels ? ds->channels : 3);
  m->map.colours = ds->colours ? ds->colours : 256;
  m->map.palette = ds->paletteOut;
  m->map.method = ds->ditherMethod <= 2 ? ds->ditherMethod : 0;
  m->map.width = width;
  if (m->grayOutput) {
    m->gray = static_cast<std::uint8_t*>(funcCodecAlloc(8u * 3 * static_cast<std::size_t>(width) + 32));
    if (m->gray == nullptr) return funcCodecFail(kCodecNoMemory);
    if (funcInitGrayMap(&m->map) < 0) return -1;
  } else if (funcInitColorMap(&m->map) < 0) {
    return -1;
  }
  ds->paletteBuilt = 1;
  return 0;
}

void funcReaderMapRows(const DecompStruct* ds, ReaderMap* m, int rows, const std::uint8_t* rgb,
                       std::uint8_t* out) {
  // The gray mappers read only the first byte of each 3-byte pixel, so the luminance goes there
  // and the other two bytes stay unset. The method is read from ds again and must still be the one
  // the map was built for, since each method needs its own tables.
  if (m->grayOutput) {
    // In batches of at most 8 rows, as the scratch holds.
    for (int done = 0; done < rows; done += 8) {
      const int n = rows - done < 8 ? rows - done : 8;
      const std::size_t px = static_cast<std::size_t>(n) * m->width;
      const std::uint8_t* in = rgb + static_cast<std::size_t>(done) * m->width * 3;
      for (std::size_t i = 0; i < px; ++i)
        m->gray[3 * i] = static_cast<std::uint8_t>(funcLuminance(in[3 * i], in[3 * i + 1], in[3 * i + 2]));
      std::uint8_t* dst = out + static_cast<std::size_t>(done) * m->width;
      if (ds->ditherMethod == 1)
        funcGrayMapOrdered(&m->map, n, m->gray, dst);
      else if (ds->ditherMethod == 2)
        funcGrayMapDiffuse(&m->map, n, m->gray, dst);
      else
        funcGrayMapNearest(&m->map, n, m->gray, dst);
    }
    return;
  }
  if (ds->ditherMethod == 1)
    funcColorMapOrdered(&m->map, rows, rgb, out);
  else if (ds->ditherMethod == 2)
    funcColorMapDiffuse(&m->map, rows, rgb, out);
  else
    funcColorMapNearest(&m->map, rows, rgb, out);
}

// Serves gray and colour maps alike; gray is null for colour output.
void funcReaderMapFree(ReaderMap* m) {
  funcFreeColorMap(&m->map);
  funcCodecFree(m->gray);
  m->gray = nullptr;
}
