#pragma once
#include "customer/SearchConditions.h"

class QWidget;

// The opener's condition summary lives in its summary labels (found by object name): the dialog's
// presets are read from them and a search writes them. The workbench spells two labels its own
// way (Lbl_SRAddr_B, Lbl_SRBiko_B) and shows its three filters as labels that are visible or not.
namespace tolva::customer {

SearchSummary readSummaryLabels(const QWidget *window, SearchTarget target);
void writeSummaryLabels(QWidget *window, SearchTarget target, const SearchSummary &summary);
// Empties every summary label and hides the workbench's filter labels.
void clearSummaryLabels(QWidget *window, SearchTarget target);

} // namespace tolva::customer
