// A texture bitmap from mat\, read with the image reader into the texels.
#include "fuzz/harness.h"
#include "models/gl_support.h"

namespace zkv::fuzz {

ZKV_FUZZ_TARGET(bitmap) {
  static TGlTexture texture;
  const std::string file = ScratchRoot() + "mat/00000017.bmp";
  WriteFile(file, input.Rest());
  texture.LoadFromFile(file);
}

}  // namespace zkv::fuzz
