#pragma once
#include <QString>
#include <QVariant>
#include <array>
#include <optional>

// The nine print-position fields of the label window: what their texts may hold, how leaving
// a field, a spinner click and the settings load rewrite them. Widget-free; the window only
// binds its fields to these rules.
namespace tolva::labels {

struct PositionRule
{
    const char *field; // object name of the text box
    const char *spinner; // object name of its up-down pair
    int decimals; // display format: 0 "0", 1 "0.0"
    double low, high, step; // bounds inclusive
    const char *fallback; // written for a text that is no number
    const char *fallbackUp; // the same on an Up click
    const char *key; // DM_INFO key
    const char *registryDefault;
    const char *loadFallback; // a stored value that is no number
    const char *reset;
    int maxLength;
    bool sheet; // label-sheet group (else a postcard group)
    const char *groupCaption; // object names of the two caption labels
    const char *itemCaption;
};

enum PositionField {
    TxtLeft,
    TxtTop,
    TxtPostLeft,
    TxtPostTop,
    TxtZipLeft,
    TxtZipTop,
    TxtLimitLeft,
    TxtLimitTop,
    TxtLimitSize
};

// In the order of reading and writing.
const std::array<PositionRule, 9> &positionRules();

// A number here is optional blanks, then digits with at most one point (at least one digit),
// then optional blanks: no sign, no exponent, no thousands separator. Pasted text of any other
// form reads as no number.
std::optional<double> readPositionNumber(const QString &text);
// The value in the field's display format; a value halfway between two steps is written away
// from zero (18.65 gives "18.7").
QString formatPosition(const PositionRule &rule, double value);
// Leaving the field: fallback for no number, display format, then the bounds.
QString leaveText(const PositionRule &rule, const QString &text);
// A spinner click: fallback for no number, then one step unless already at or past the bound
// in that direction. Nothing else bounds the result.
QString spinText(const PositionRule &rule, const QString &text, bool up);
// The settings load: the stored text as it stands when it reads as a number, else the load
// fallback; an absent key (invalid value) gives the registry default.
QString loadText(const PositionRule &rule, const QVariant &stored);

} // namespace tolva::labels
