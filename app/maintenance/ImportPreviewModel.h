#pragma once
#include "maintenance/ImportChecks.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

#include <vector>

namespace tolva {

// The import window's preview: one row per record with the 26 texts of its checked row and its
// verdict. The texts of every row lie in one buffer, a row costs its characters and four bytes a
// text; the row number is made from the row's place in the file. A text is made when the view
// asks for it; one longer than kLongText shows as its start and "…". Rows appended while a file
// is read show once the reading publishes them.
class ImportPreviewModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 26;

    explicit ImportPreviewModel(QObject *parent = nullptr);

    // The columns (none until they are set); the rows go with the old columns.
    void setHeaders(const QStringList &headers);
    // Empties the rows (shown and appended); the columns stay.
    void clear();
    // Keeps a checked row behind the shown ones; the row's position 0 is its file order.
    void append(const ImportRow &row);
    // Shows every row appended, in file order.
    void publish();

    // The checked row as the checks gave it, by shown row.
    ImportRow row(int shownRow) const;
    QString text(int shownRow, int column) const { return textOf(kept(shownRow), column); }
    ImportRow::Verdict verdict(int shownRow) const { return ImportRow::Verdict(m_verdicts[kept(shownRow)]); }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // By the text of the column; rows of equal text keep their order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    size_t kept(int shownRow) const { return size_t(m_order.at(size_t(shownRow))); }
    QString textOf(size_t keptRow, int column) const;
    void dropRows();

public:
    static constexpr qsizetype kLongText = 4096;

private:
    // Positions 1 to 25 of each row, row after row; a long text is kept as it is, beside them.
    static constexpr int kStored = kColumns - 1;
    QString m_texts;
    std::vector<quint32> m_ends; // per stored text: where it ends in m_texts
    QHash<qsizetype, QString> m_long; // by stored text
    std::vector<quint8> m_verdicts; // per kept row
    std::vector<int> m_order; // the kept row of each shown row
    QStringList m_headers;
};

} // namespace tolva
