#include "TSheetView.h"

#include <QAbstractTableModel>

// Placeholder model until the FreeXL reader lands: an empty sheet.
class TSheetModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex & = {}) const override { return TSheetView::MaxRows; }
    int columnCount(const QModelIndex & = {}) const override { return TSheetView::MaxCols; }
    QVariant data(const QModelIndex &, int) const override { return {}; }
};

TSheetView::TSheetView(QWidget *parent, const char *name, const QString &title)
    : QTableView(parent), model_(new TSheetModel(this))
{
    setObjectName(QString::fromLatin1(name));
    setAccessibleName(title);
    setModel(model_);
}

TSheetView::~TSheetView() = default;

void TSheetView::ClearRange(int, int, int, int, int) {}
bool TSheetView::Read(const QString &, int &) { return false; }
void TSheetView::SetActiveCell(int row, int col)
{
    activeRow_ = row;
    activeCol_ = col;
}
void TSheetView::SetActiveFont(const QString &, int, bool, bool, bool, bool, const QColor &, bool, bool) {}
void TSheetView::SetRangeFont(int, int, int, int, const QFont &, const QColor &) {}
QString TSheetView::Text(int, int) const { return QString(); }
