/*
 * Writes records as DATA chunks, either in a row or spread among decoy chunks and FORMs, and
 * collects the header offset the writer returns for each. Both shapes add records in input order,
 * so offset n belongs to record n.
 */
#include "testkit/record_table.h"

#include <stdexcept>
#include <string>

namespace zkv::testkit {

BuiltTable build_record_table(std::string_view form_type, const std::vector<Bytes>& records,
                              TableShape shape) {
  IffWriter w;
  BuiltTable t;
  w.begin_form(form_type);
  if (shape == TableShape::kFlat) {
    for (const Bytes& r : records) t.records.push_back(w.chunk("DATA", r));
    w.end_form();
    t.bytes = w.take();
    return t;
  }
  w.chunk("INFO", pattern_bytes(6, 0xA0));
  w.begin_form("DATA");  // a FORM whose type is DATA is no record
  w.chunk("NOTE", pattern_bytes(10, 0xA1));
  w.end_form();
  // The three layouts rotate by index: record 3 is laid out like record 0, and a table needs at
  // least three records to contain them all.
  for (std::size_t i = 0; i < records.size(); ++i) {
    switch (i % 3) {
      case 0:
        w.begin_form("WEAP");
        w.chunk("LOOK", pattern_bytes(14, 0xA2));
        t.records.push_back(w.chunk("DATA", records[i]));
        w.end_form();
        break;
      case 1:
        w.begin_form("WEAP");
        w.begin_form("SFX ");
        w.chunk("SNDS", pattern_bytes(9, 0xA3));
        w.end_form();
        t.records.push_back(w.chunk("DATA", records[i]));
        // This id shares its first three letters with DATA, so a reader must compare all four.
        w.chunk("DATX", pattern_bytes(4, 0xA4));
        w.end_form();
        break;
      default:
        t.records.push_back(w.chunk("DATA", records[i]));
        w.chunk("TRAL", pattern_bytes(7, 0xA5));
        break;
    }
  }
  w.end_form();
  t.bytes = w.take();
  return t;
}

Bytes filled_record(std::string_view what, std::size_t size, std::size_t least, std::uint8_t seed,
                    std::int32_t name) {
  if (size < least) {
    throw std::invalid_argument("testkit: a " + std::string(what) + " record has at least " +
                                std::to_string(least) + " bytes");
  }
  Bytes d = pattern_bytes(size, seed);
  // Overwrites pattern bytes 4 to 7, so `least` must be 8 or more.
  set_le32(d, 4, static_cast<std::uint32_t>(name));
  return d;
}

}  // namespace zkv::testkit
