#pragma once
#include <QDialog>

class QTableView;

namespace tolva {

class WindowChrome;
class ZipListModel;

// The postal-code master: lists M_ZipCode and rebuilds it from the national postal-code file.
class F32_ZIPMST : public QDialog
{
    Q_OBJECT
public:
    explicit F32_ZIPMST(QWidget *parent = nullptr);

    void Cmd_HSO_MST_POST_VIEW_Click();
    void Cmd_Post1_Click();
    ZipListModel *model() const { return m_model; }

private:
    WindowChrome *m_chrome = nullptr;
    QTableView *VSFlexGrid1 = nullptr;
    ZipListModel *m_model = nullptr;
};

} // namespace tolva
