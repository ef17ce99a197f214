// Small helpers the two weapon pages share.
#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLineEdit;

namespace zkv {

// A whole-number field of the page, named for messages by its accessible name.
std::int32_t ParseEdit(const QLineEdit* edit);
std::uint8_t ParseByteEdit(const QLineEdit* edit);

// Refills a chooser; the selected position stays when the new list still has
// it. No change signal is sent.
void RefillChooser(QComboBox* chooser, const std::vector<std::string>& names);

// The name of the selected weapon: its defaults section.
std::string SelectedName(const QComboBox* chooser);

}  // namespace zkv
