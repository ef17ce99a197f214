// The template ship file Ships\emptyshp.if~ from which the editor builds new ship files.
//
// The builder copies fixed byte ranges of it, so its layout is fixed (1086 bytes):
//   0..31     FORM SHIP header, a 20-byte INFO chunk
//   32..47    BASE chunk with 8 data bytes (40..47)
//   48..349   PHYS, HITP, unknown chunks
//   350..445  FORM DYNA header; FORM ENGN at 362 with its 64-byte DATA chunk (374..445)
//   446..485  FORM CONS header and one CONE chunk, the rest of ENGN
//   486..529  FORM GUNS header and its 32-byte first chunk
//   530..595  three GUN_ mounts
//   596..659  FORM MISS header, its fixed chunk, the header of the names chunk (MISS+56)
//   660..703  the names and two MIS_ mounts
//   704..789  DECY, FORM FSHD and a 14-byte chunk: the last 86 bytes of FORM DYNA
//   790..1085 FORM ARMR and unknown chunks
// It is a loadable ship file itself.
#pragma once

#include "testkit/ship_builder.h"

namespace zkv::testkit {

inline constexpr std::size_t kTemplateSize = 1086;

ShipSpec ship_template_spec();
// The template's bytes and layout; throws std::logic_error if the layout above is not met.
BuiltShip build_ship_template();

}  // namespace zkv::testkit
