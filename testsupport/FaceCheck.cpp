/*
 * Reports every place in a window where the font family Qt resolves differs from the family
 * uiFont() resolves to. It walks the window and all its descendant widgets, skipping those not
 * visible relative to the window. For item views with a model it also checks fonts that rows give
 * through Qt::FontRole, over the first 50 root rows and every column.
 */
#include "testsupport/FaceCheck.h"

#include "ui/Look.h"

#include <QAbstractItemView>
#include <QFontInfo>
#include <QSet>

#include <algorithm>

namespace tolva::test {

namespace {

QString nameOf(const QWidget *w)
{
    // Falls back to the class name when the widget has no object name.
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

} // namespace

QStringList checkFaces(QWidget *window)
{
    const QString face = QFontInfo(uiFont()).family();
    QStringList findings;
    auto check = [&](const QFont &font, const QString &where) {
        const QString drawn = QFontInfo(font).family();
        if (drawn != face)
            findings << QStringLiteral("%1: drawn in %2, not %3").arg(where, drawn, face);
    };
    QList<QWidget *> widgets {window};
    widgets += window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // isVisibleTo looks only at visibility relative to the window, so the check works even
        // while the window itself is not yet visible. The window is always checked.
        if (w != window && !w->isVisibleTo(window))
            continue;
        check(w->font(), nameOf(w));
        auto *view = qobject_cast<QAbstractItemView *>(w);
        if (!view || !view->model())
            continue;
        // A row's own font, as the view's delegate merges it with the view's.
        QSet<QString> seen;
        const QAbstractItemModel *m = view->model();
        for (int r = 0; r < std::min(m->rowCount(view->rootIndex()), 50); ++r)
            for (int c = 0; c < m->columnCount(view->rootIndex()); ++c) {
                const QVariant v = m->index(r, c, view->rootIndex()).data(Qt::FontRole);
                if (!v.isValid())
                    continue;
                // A row font sets only some attributes, so it is filled in from the view's font
                // before its family is resolved.
                const QFont f = v.value<QFont>().resolve(view->font());
                const QString family = QFontInfo(f).family();
                // Each family is checked once per view, and a finding names the first row that
                // asked for it.
                if (!seen.contains(family)) {
                    seen.insert(family);
                    check(f, QStringLiteral("%1 row %2").arg(nameOf(w)).arg(r));
                }
            }
    }
    return findings;
}

} // namespace tolva::test
