// Small helpers the two weapon pages share.
#pragma once

#include <QString>
#include <string>
#include <vector>

class QComboBox;

namespace zkv {

// Refills a chooser; the selected position stays when the new list still has
// it. No change signal is sent.
void RefillChooser(QComboBox* chooser, const std::vector<std::string>& names);

// The name of the selected weapon: its defaults section.
std::string SelectedName(const QComboBox* chooser);

}  // namespace zkv
