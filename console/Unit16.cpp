/*
 * Collects documents (number, type, date) into a list and hands that list to WriteDocumentList.
 * Each list item stores its document's fields in item data roles. listed() reads them back, so
 * checking and writing work from those fields, never from the displayed line. OpenFromMenu resets
 * the form, Button1Click checks and appends, and Button3Click writes the list, then clears and
 * hides the window on success.
 */
#include "Unit16.h"

#include "DocumentRequest.h"
#include "FormKit.h"
#include "ReportRequest.h"
#include "ShowMessage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace docs = xr::documents;

namespace {
// Each list entry carries its document; the line shown is for the user only.
enum Role { NumberRole = Qt::UserRole, TypeRole, DateRole };

// Rebuilds the documents in list order from the roles set by Button1Click; an empty list gives an
// empty result.
QList<docs::Document> listed(const QListWidget *list)
{
    QList<docs::Document> out;
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem *it = list->item(i);
        out.append({it->data(NumberRole).toString(), it->data(TypeRole).toString(), it->data(DateRole).toDate()});
    }
    return out;
}
} // namespace

TForm16::TForm16(QWidget *parent) : QWidget(parent)
{
    xr::form::Window(this, "Form16", QStringLiteral("Запрос полной версии документов"));

    using namespace xr::form;
    Label1 = Label(this, "Label1", QStringLiteral("Запрос документов:"));
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    ListBox1 = List(this, "ListBox1", Label1->text());
    Label1->setBuddy(ListBox1);

    LabeledEdit1 = Edit(this, "LabeledEdit1", QStringLiteral("Номер документа:"));
    ComboBox1 = ComboBox(this, "ComboBox1", QStringLiteral("Тип документа:"));
    // The placeholder is shown while no type is chosen, that is while the current index is -1.
    ComboBox1->setPlaceholderText(docs::ChooseTypePrompt);
    DateTimePicker1 = DatePicker(this, "DateTimePicker1", QStringLiteral("Дата документа:"));

    Button1 = Button(this, "Button1", QStringLiteral("Добавить в список"));
    Button3 = Button(this, "Button3", QStringLiteral("Запросить документы"));
    Button2 = Button(this, "Button2", QStringLiteral("Отмена"));
    connect(Button1, &QPushButton::clicked, this, &TForm16::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TForm16::Button3Click);
    connect(Button2, &QPushButton::clicked, this, &TForm16::Button2Click);

    auto *right = new QVBoxLayout;
    right->addWidget(Titled(LabeledEdit1->accessibleName(), LabeledEdit1));
    right->addWidget(Titled(ComboBox1->accessibleName(), ComboBox1));
    right->addWidget(Titled(DateTimePicker1->accessibleName(), DateTimePicker1));
    right->addWidget(Button1);
    right->addStretch(1);
    right->addWidget(Button3);
    right->addWidget(Button2);
    auto *grid = new QGridLayout(this);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(ListBox1, 1, 0);
    grid->addLayout(right, 1, 1);
    grid->setColumnStretch(0, 1);
    resize(560, 320);
}

void TForm16::OpenFromMenu()
{
    xr::form::ShowAndRaise(this);
    // The two types are put in once; opening again only clears the choice.
    for (const QString &type : docs::DocumentTypes())
        if (ComboBox1->findText(type) < 0)
            ComboBox1->addItem(type);
    ComboBox1->setCurrentIndex(-1); // shows "Выбирите тип документа"
    // Each opening resets the date to today, whatever was picked before.
    DateTimePicker1->setDate(QDate::currentDate());
    ListBox1->clear();
    LabeledEdit1->clear();
}

void TForm16::Button1Click()
{
    // The number is trimmed, so surrounding spaces never reach the check or the list.
    const docs::Document d{LabeledEdit1->text().trimmed(), ComboBox1->currentText(), DateTimePicker1->date()};
    // Whether a type is chosen comes from the index, not the text; the documents already listed go
    // to the check too.
    const QString problem = docs::CheckDocument(d, ComboBox1->currentIndex() >= 0, listed(ListBox1));
    // Any non-empty text is a problem: it is shown, nothing is added, and the fields keep what was
    // typed.
    if (!problem.isEmpty()) {
        ShowMessage(problem, this);
        return;
    }
    auto *item = new QListWidgetItem(docs::ListLine(d));
    item->setData(NumberRole, d.number);
    item->setData(TypeRole, d.type);
    item->setData(DateRole, d.date);
    ListBox1->addItem(item);
    // Only the number is cleared, so the next document can reuse the type and date.
    LabeledEdit1->clear();
}

void TForm16::Button3Click()
{
    const QList<docs::Document> documents = listed(ListBox1);
    // With an empty list nothing is written.
    if (documents.isEmpty()) {
        ShowMessage(docs::ListEmpty, this);
        return;
    }
    QString error;
    if (!docs::WriteDocumentList(documents, error)) {
        // The list stays, so nothing typed is lost; the user can try again.
        ShowMessage(xr::requests::NoDiskAccess, this);
        return;
    }
    ShowMessage(xr::requests::DocumentsRequestSent, this);
    // Only after a successful write is the list emptied and the window hidden.
    ListBox1->clear();
    hide();
}

// Cancel only hides; the list stays until the next OpenFromMenu clears it.
void TForm16::Button2Click() { hide(); }
