// The mailbox and the attachment viewer, driven by element name in a store folder with
// packages made by Info-ZIP's zip -9 (and crafted ones for the unsafe cases).
#include "ExchangeContract.h"
#include "Gvar.h"
#include "MailTestSupport.h"
#include "ShowMessage.h"
#include "TSheetView.h"
#include "TStringGrid.h"
#include "mail.h"
#include "mail2.h"
#include "mail_package.h"
#include "Mailbox.h"

#include <QTextBlock>
#include <QTextDocument>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using mailtest::MailStore;

// A BIFF8 sheet from the component fixtures, used as the include.xls attachment so the viewer has
// a real workbook to read.
const QString kSheet = QStringLiteral(XR_SOURCE_DIR "/tests/components/fixtures/order_sheet_biff8.xls");

QByteArray xls()
{
    return dbftest::readAll(kSheet);
}

class Mailbox : public ::testing::Test {
protected:
    // The viewer is wired to the mailbox before any test opens it. CurrentMessageRow is shared
    // state and is reset to 1 for every test.
    void SetUp() override
    {
        mailbox.SetAttachmentViewer(&viewer);
        CurrentMessageRow() = 1;
    }
    void TearDown() override
    {
        mailbox.hide();
        viewer.hide();
    }
    template <class T> T *child(QObject *w, const char *name)
    {
        T *c = w->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // A package from the exchange module: them.txt, text.rtf and, when given, include.xls.
    void package(const QString &name, const QString &body, const QByteArray &attachment = QByteArray())
    {
        // them.txt and text.rtf are always present and include.xls only when content is given; the
        // grid's attachment cell still comes from field 5 of the table, not from the package.
        mailtest::Entries e{{"them.txt", "subject\r\n"}, {"text.rtf", mailtest::rtfOf(body)}};
        if (!attachment.isEmpty())
            e.append({"include.xls", attachment});
        store.zipPackage("mail/download/" + name, e);
    }
    // Opens the mailbox as the main window does and waits for its load timer.
    void open()
    {
        mailbox.OpenMailbox();
        // OpenMailbox starts the 50 ms single-shot Timer1, which fills the grid and shows row 1.
        // Once it stops, the short extra wait lets queued events finish.
        QTRY_VERIFY_WITH_TIMEOUT(!mailbox.Timer1->isActive(), 5000);
        QTest::qWait(10);
    }
    // The user selects a row (mouse or keyboard make the grid's current row change).
    void choose(int row)
    {
        auto *g = mailbox.sg1;
        // Grid row n is model row n-1 because row 0 is the header. Column 1 is used because column
        // 0 is the fixed number column.
        g->selectionModel()->setCurrentIndex(g->model()->index(row - 1, 1),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The read flag is field 4 (index 3) of the record, read back from the file, so tests see what
    // was written to disk rather than what the grid shows.
    QString flag(int record) { return store.table("base/mail_down.dbf").value(record - 1).value(3); }
    QString body() const { return mailbox.RichEdit1->toPlainText(); }
    // These three names in temp are the files a message is unpacked into; after showing a message,
    // none of them may be left behind.
    bool noWorkingFiles() const
    {
        return !store.exists("temp/them.txt") && !store.exists("temp/text.rtf") && !store.exists("temp/include.xls");
    }

    MailStore store;
    TForm12 mailbox;
    TForm13 viewer;
};

TEST_F(Mailbox, ElementsCaptionsAndHeader)
{
    EXPECT_EQ(mailbox.objectName(), "Form12");
    EXPECT_EQ(mailbox.windowTitle(), "Почта");
    EXPECT_EQ(mailbox.minimumSize(), QSize(946, 712));
    auto *grid = child<TStringGrid>(&mailbox, "sg1");
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->ColCount(), 6);
    EXPECT_EQ(grid->FixedCols(), 1);
    const int widths[] = {28, 312, 34, 106, 64, 68};
    const char *header[] = {"№", "Тема:", "№ П.", "Дата:", "Прочитан:", "Вложение:"};
    for (int c = 0; c < 6; ++c) {
        EXPECT_EQ(grid->columnWidth(c), widths[c]) << c;
        EXPECT_EQ(grid->Cells(c, 0), QString::fromUtf8(header[c])) << c;
    }
    const struct {
        const char *name, *caption;
    } buttons[] = {{"Button1", "Вверх"}, {"Button2", "Вниз"}, {"Button3", "Открыть вложение"}, {"Button4", "Закрыть"}};
    for (const auto &b : buttons) {
        auto *button = child<QPushButton>(&mailbox, b.name);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QString::fromUtf8(b.caption));
        EXPECT_EQ(button->accessibleName(), QString::fromUtf8(b.caption));
    }
    auto *rich = child<QTextEdit>(&mailbox, "RichEdit1");
    ASSERT_TRUE(rich);
    EXPECT_TRUE(rich->isReadOnly());
    EXPECT_EQ(child<QLineEdit>(&mailbox, "LabeledEdit1")->accessibleName(), "Поиск:");
    auto *timer = child<QTimer>(&mailbox, "Timer1");
    EXPECT_EQ(timer->interval(), 50);
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_FALSE(timer->isActive());

    EXPECT_EQ(viewer.objectName(), "Form13");
    EXPECT_EQ(viewer.windowTitle(), "Вложение");
    EXPECT_EQ(viewer.minimumSize(), QSize(930, 732));
    ASSERT_TRUE(child<TSheetView>(&viewer, "Sheet1"));
    EXPECT_EQ(child<QPushButton>(&viewer, "Button1")->text(), "Закрыть");
    viewer.show();
    viewer.resize(1000, 800);
    QTest::qWait(10);
    // The sheet follows the window: at 1000 by 800 it measures 991 by 741, leaving 9 pixels across
    // and 59 down for the rest of the window.
    EXPECT_EQ(viewer.Sheet1->size(), QSize(991, 741));
}

TEST_F(Mailbox, EmptyTableShowsTwentyFourEmptyRowsAndNoAttachment)
{
    // An empty table still gives 24 blank data rows plus the header, and the attachment button
    // opens nothing.
    store.mailDown({});
    open();
    EXPECT_TRUE(mailbox.isVisible());
    EXPECT_EQ(mailbox.sg1->RowCount(), 25);
    for (int r = 1; r <= 24; ++r)
        for (int c = 0; c < 6; ++c)
            EXPECT_TRUE(mailbox.sg1->Cells(c, r).isEmpty());
    EXPECT_TRUE(body().isEmpty());
    mailbox.Button3->click();
    EXPECT_FALSE(viewer.isVisible());
}

TEST_F(Mailbox, FortyRecordsGrowTheGridAndMessageOneIsShownAndRead)
{
    dbftest::Rows rows;
    for (int i = 1; i <= 40; ++i)
        rows << QStringList{QString("messg%1.zip").arg(i + 41, 5, 10, QChar('0')), "05.12.2006 21:15:03",
                            QString("Тема %1").arg(i), i == 2 ? "1" : "0", i == 2 ? "1" : "0"};
    store.mailDown(rows);
    package("messg00042.zip", "Привет, магазин! Ёлки «в наличии».");
    open();
    EXPECT_EQ(mailbox.sg1->RowCount(), 41);
    EXPECT_EQ(mailbox.sg1->Cells(0, 1), "1");
    EXPECT_EQ(mailbox.sg1->Cells(1, 1), "Тема 1");
    EXPECT_EQ(mailbox.sg1->Cells(2, 1), "42");
    EXPECT_EQ(mailbox.sg1->Cells(3, 1), "05.12.2006 21:15:03");
    EXPECT_EQ(mailbox.sg1->Cells(5, 2), "Есть");
    EXPECT_EQ(mailbox.sg1->Cells(0, 40), "40");
    EXPECT_EQ(mailbox.sg1->Cells(2, 40), "81");
    EXPECT_EQ(body(), "Привет, магазин! Ёлки «в наличии».");
    EXPECT_TRUE(mailbox.RichEdit1->isReadOnly());
    // A message without attachment is read once its text has been shown.
    EXPECT_EQ(mailbox.sg1->Cells(4, 1), "Да");
    EXPECT_EQ(flag(1), "1");
    EXPECT_EQ(flag(2), "1");
    EXPECT_EQ(flag(3), "0") << "only the shown message";
    EXPECT_TRUE(noWorkingFiles());
    EXPECT_EQ(CurrentMessageRow(), 1);

    // Re-opened on a shorter table (a new table file): no rows of the old list stay.
    store.mailDown({{"messg00042.zip", "d", "Одна", "1", "0"}});
    // The new table has one record; the grid drops back to 25 rows and the old rows 2 to 40 are
    // emptied.
    open();
    EXPECT_EQ(mailbox.sg1->RowCount(), 25);
    EXPECT_EQ(mailbox.sg1->Cells(1, 1), "Одна");
    EXPECT_TRUE(mailbox.sg1->Cells(0, 2).isEmpty());
}

TEST_F(Mailbox, AttachmentMarksReadOnlyWhenViewed)
{
    store.mailDown({{"messg00001.zip", "d", "Без вложения", "0", "0"},
                    {"messg00002.zip", "d", "Цены", "0", "1"},
                    {"messg00003.zip", "d", "Ещё", "0", "0"}});
    package("messg00001.zip", "Первое");
    package("messg00002.zip", "Список цен во вложении", xls());
    package("messg00003.zip", "Третье");
    open();
    choose(2);
    EXPECT_EQ(CurrentMessageRow(), 2);
    EXPECT_EQ(body(), "Список цен во вложении");
    // Record 2 has an attachment, so showing its text leaves the flag at "0".
    EXPECT_EQ(flag(2), "0") << "showing the text of a message with an attachment does not read it";
    EXPECT_EQ(mailbox.sg1->Cells(4, 2), "Нет");
    EXPECT_TRUE(noWorkingFiles());

    mailbox.Button3->click();
    EXPECT_TRUE(viewer.isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.Timer1->isActive(), 5000);
    // The working files are already gone once the viewer's timer has stopped, even while the sheet
    // is still reading.
    EXPECT_TRUE(noWorkingFiles()) << "the sheet loads from the file opened before they went";
    QTRY_VERIFY_WITH_TIMEOUT(!viewer.Sheet1->IsReading(), 15000);
    EXPECT_EQ(viewer.Sheet1->Text(1, 1), "Код");
    EXPECT_EQ(viewer.Sheet1->Text(2, 2), "Молоко 3,2% «Ёлочка»");
    EXPECT_EQ(viewer.Sheet1->CellFont(2, 2).family(), "MS Sans Serif");
    EXPECT_EQ(viewer.Sheet1->CellFont(2, 2).pointSize(), 10);
    EXPECT_EQ(flag(2), "1");
    EXPECT_EQ(flag(3), "0");
    // The viewer writes the flag to the table but does not refresh the mailbox grid; the cell
    // changes to "Да" only when the mailbox is reopened, as its final check shows.
    EXPECT_EQ(mailbox.sg1->Cells(4, 2), "Нет") << "the grid shows it at the next opening";

    viewer.Button1->click();
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_TRUE(viewer.Sheet1->Text(1, 1).isEmpty()) << "closing clears the sheet";

    // A double click and Enter in the grid open it too; on a row without attachment nothing opens.
    emit mailbox.sg1->CellDblClick(2);
    EXPECT_TRUE(viewer.isVisible());
    viewer.Button1->click();
    QTest::keyClick(mailbox.sg1->viewport(), Qt::Key_Return);
    EXPECT_TRUE(viewer.isVisible());
    viewer.Button1->click();
    QTest::qWait(100);
    // Record 3 has no attachment, so neither Button3 nor Return opens the viewer.
    choose(3);
    mailbox.Button3->click();
    QTest::keyClick(mailbox.sg1->viewport(), Qt::Key_Return);
    EXPECT_FALSE(viewer.isVisible());

    open();
    EXPECT_EQ(mailbox.sg1->Cells(4, 2), "Да");
}

TEST_F(Mailbox, RowsBeyondTheTableAndMissingPackagesShowNothing)
{
    // Record 2 has no package file, record 3's package is not a real zip, and record 4's package
    // has no text.rtf; each must leave the body empty.
    store.mailDown({{"messg00001.zip", "d", "Первое", "0", "0"}, {"messg00002.zip", "d", "Без пакета", "0", "0"},
                    {"messg00003.zip", "d", "Повреждён", "0", "0"}, {"messg00004.zip", "d", "Без текста", "0", "0"}});
    package("messg00001.zip", "Первое");
    store.write("mail/download/messg00003.zip", "PK\x03\x04 not really a zip");
    store.zipPackage("mail/download/messg00004.zip", {{"them.txt", "x\r\n"}});
    open();
    EXPECT_EQ(body(), "Первое");
    for (int row : {2, 3, 4}) {
        SCOPED_TRACE(row);
        // A text left in temp\ by anybody is not taken for this message's text.
        store.write("temp/text.rtf", mailtest::rtfOf("чужой текст"));
        // Choosing row 1 first makes sure the next choice is a real change of the current row.
        choose(1);
        ASSERT_EQ(body(), "Первое");
        choose(row);
        EXPECT_TRUE(body().isEmpty());
        EXPECT_EQ(flag(row), "0") << "a message whose text could not be shown stays unread";
        EXPECT_TRUE(noWorkingFiles());
    }
    // Row 10 is past the four records. It becomes the current row, but no body is shown and the
    // attachment button opens nothing.
    choose(10); // beyond the last record
    EXPECT_EQ(CurrentMessageRow(), 10);
    EXPECT_TRUE(body().isEmpty());
    mailbox.Button3->click();
    EXPECT_FALSE(viewer.isVisible());

    // A table that cannot be opened leaves the list as it was.
    QFile::remove(store.path("base/mail_down.dbf"));
    open();
    EXPECT_EQ(mailbox.sg1->Cells(1, 4), "Без текста");
}

TEST_F(Mailbox, SearchMovesTheHighlightToTheFarthestMatchOnly)
{
    dbftest::Rows rows;
    for (int i = 1; i <= 30; ++i)
        rows << QStringList{QString("messg%1.zip").arg(i, 5, 10, QChar('0')), "d",
                            i == 3 || i == 7 ? QString("Инвентаризация %1").arg(i) : QString("Тема %1").arg(i), "1",
                            "0"};
    store.mailDown(rows);
    mailbox.resize(946, 712);
    open();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&mailbox));
    mailbox.LabeledEdit1->setFocus();
    // insert() acts like typing, which is what makes Button2 the default button.
    mailbox.LabeledEdit1->insert("Инвентар"); // as typed
    EXPECT_TRUE(mailbox.Button2->isDefault()) << "typing makes \"Вниз\" the default button";
    // Enter searches down from row 1 and, like FindRow, goes past row 3 to the farthest match, 7,
    // which also becomes the top row. No message is shown.
    QTest::keyClick(mailbox.LabeledEdit1, Qt::Key_Return); // Enter searches downward
    EXPECT_EQ(mailbox.sg1->Row(), 7);
    EXPECT_EQ(mailbox.sg1->TopRow(), 7);
    EXPECT_EQ(CurrentMessageRow(), 1) << "the search shows no message";

    mailbox.Button2->click();
    EXPECT_EQ(mailbox.sg1->Row(), 7) << "nothing further down";
    // Searching up from row 7 reaches row 3, the topmost match, which also becomes the top row.
    mailbox.Button1->click();
    EXPECT_EQ(mailbox.sg1->Row(), 3);
    EXPECT_EQ(mailbox.sg1->TopRow(), 3);
    mailbox.LabeledEdit1->setText("инвентар"); // case-sensitive: no match
    mailbox.Button2->click();
    EXPECT_EQ(mailbox.sg1->Row(), 3);

    // A click on the grid takes the default role away again; Enter then does nothing.
    ASSERT_TRUE(mailbox.Button2->isDefault());
    const QRect cell = mailbox.sg1->visualRect(mailbox.sg1->model()->index(4, 1));
    // Model row 4 is grid row 5; clicking it selects and shows message 5 and takes the default
    // role from Button2.
    QTest::mouseClick(mailbox.sg1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_FALSE(mailbox.Button2->isDefault());
    EXPECT_EQ(CurrentMessageRow(), 5);
    mailbox.LabeledEdit1->setText("Тема 2");
    // With Button2's default role removed, Return in the edit would have to search on its own; a
    // downward search would reach "Тема 2x" rows. The row stays 5, so the edit does nothing by
    // itself.
    mailbox.Button2->setDefault(false);
    QTest::keyClick(mailbox.LabeledEdit1, Qt::Key_Return);
    EXPECT_EQ(mailbox.sg1->Row(), 5);
}

TEST_F(Mailbox, UnsafeEntriesAndNamesWriteNothingOutsideTemp)
{
    store.mailDown({{"messg00001.zip", "d", "Опасный", "0", "0"}, {"../outside.zip", "d", "Чужой путь", "0", "0"}});
    const QByteArray rtf = mailtest::rtfOf("Текст уцелел");
    // The entries name a parent folder, an absolute path, a subfolder, a backslash path and
    // getmail.txt. Include.xls is built with the crafted package's third flag set. Only text.rtf
    // has a plain name inside temp.
    store.craftedPackage("mail/download/messg00001.zip",
                         {{"../x", "up", false},
                          {"/x", "root", false},
                          {"sub/x", "folder", false},
                          {"..\\x", "backslash", false},
                          {"getmail.txt", "flag", false}, // a flag file of temp\ is not a package entry
                          {"include.xls", "/etc/passwd", true},
                          {"text.rtf", rtf, false}});
    store.zipPackage("outside.zip", {{"text.rtf", mailtest::rtfOf("не отсюда")}});
    open();
    EXPECT_EQ(body(), "Текст уцелел");
    // Temp ends empty: the one entry unpacked was text.rtf, and it was removed after showing.
    EXPECT_EQ(store.files("temp"), QStringList{}) << store.files("temp").join(",").toStdString();
    EXPECT_FALSE(QFile::exists(store.path("x")));
    EXPECT_FALSE(QFile::exists(store.path("mail/x")));
    // The parent of the store holds only the store folder, so nothing was written beside it.
    EXPECT_EQ(QDir(store.path("..")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"store"});
    EXPECT_FALSE(QFile::exists("/x"));
    // outside.zip is the only file in the store root; record 2's field 1 points at it through
    // "../".
    EXPECT_EQ(store.files(""), (QStringList{"outside.zip"}));

    choose(2); // field 1 names a file outside the download folder: not read
    EXPECT_TRUE(body().isEmpty());
    EXPECT_EQ(flag(2), "0");
}

TEST_F(Mailbox, WorkingFilesStayWhenNoMessageIsUnpacked)
{
    // An attachment waiting for the composer, with its subject and text.
    const QStringList names{"temp/them.txt", "temp/text.rtf", "temp/include.xls"};
    // Writes placeholder files with all three working names into temp.
    auto lay = [&] {
        for (const QString &n : names)
            store.write(n, "waiting");
    };
    auto allThere = [&] {
        for (const QString &n : names)
            if (!store.exists(n))
                return false;
        return true;
    };
    const struct {
        const char *name;
        bool table;
    } cases[] = {{"an empty table", true}, {"no table", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The same steps run with an empty table and with no table file at all.
        if (c.table)
            store.mailDown({});
        else
            QFile::remove(store.path("base/mail_down.dbf"));
        lay();
        open(); // no record 1 to show
        EXPECT_TRUE(allThere());
        choose(5); // a row without a record
        EXPECT_TRUE(allThere());
        // The mailbox's row display is called directly for a row that has no record.
        mailbox.ShowMessageRow(3); // a row whose record is not there
        EXPECT_TRUE(allThere());
        CurrentMessageRow() = 1;
        // The viewer is opened directly on row 1 while no record exists; it reads nothing and
        // leaves the placeholders.
        viewer.OpenAttachment(); // the viewer on a row without a record
        QTRY_VERIFY_WITH_TIMEOUT(!viewer.Timer1->isActive(), 5000);
        EXPECT_TRUE(allThere());
        EXPECT_FALSE(viewer.Sheet1->IsReading());
        EXPECT_TRUE(viewer.Sheet1->Text(1, 1).isEmpty());
        viewer.Button1->click();
    }
    // Showing a message unpacks its own files and takes them away again, as ever.
    store.mailDown({{"messg00001.zip", "d", "Первое", "0", "0"}});
    package("messg00001.zip", "Первое");
    // With a real record, showing it replaces the placeholders with the unpacked files and then
    // removes all three.
    lay();
    open();
    EXPECT_EQ(body(), "Первое");
    EXPECT_TRUE(noWorkingFiles());
}

// The text of the shown body, without the note, and its paragraphs.
struct ShownBody {
    QStringList paragraphs;
    bool noted = false;
};

ShownBody shownBody(const QTextDocument &doc)
{
    // Gathers each block's text as a paragraph; if the last paragraph equals BodyCutNote, it is
    // removed and noted is set, so the remaining paragraphs are the body alone.
    ShownBody b;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        b.paragraphs << block.text();
    if (!b.paragraphs.isEmpty() && b.paragraphs.last() == xr::mailbox::BodyCutNote) {
        b.noted = true;
        b.paragraphs.removeLast();
    }
    return b;
}

TEST_F(Mailbox, ABodyBeyondItsBoundsIsCutWithANote)
{
    namespace mb = xr::mailbox;
    QByteArray longParagraph = "{\\rtf1\\ansi\\ansicpg1251 ";
    // The loop stops once the RTF has at least three times MaxBodyChars bytes. At 37 bytes per 19
    // characters, that is about 1.54 times MaxBodyChars characters in a single paragraph.
    while (longParagraph.size() < 3 * mb::MaxBodyChars) // 37 bytes of RTF for 19 characters
        longParagraph += "\\'cf\\'f0\\'ee\\'f1\\'e8\\'ec stock check ";
    longParagraph += "}";
    QByteArray manyParagraphs = "{\\rtf1 ";
    // 5000 more empty paragraphs than MaxBodyParagraphs, so the paragraph bound is exceeded while
    // the character count stays small.
    for (int i = 0; i < mb::MaxBodyParagraphs + 5000; ++i)
        manyParagraphs += "\\par\r\n";
    manyParagraphs += "}";
    // Plain text rather than RTF, 1006 characters over MaxBodyChars on one line.
    const QByteArray plainLine = QByteArray("Plain ") + QByteArray(mb::MaxBodyChars + 1000, 'z');
    const struct {
        const char *name;
        QByteArray body;
        QString startsWith;
        bool cut;
        const char *flag; // afterwards
    } cases[] = {
        {"a short body is shown as it is", mailtest::rtfOf("Короткое письмо."), "Короткое письмо.", false, "1"},
        {"one paragraph of 1.5 million characters", longParagraph, "Просим stock check Просим", true, "1"},
        {"25,000 empty paragraphs", manyParagraphs, "", true, "1"},
        {"a line of plain text longer than the bound", plainLine, "Plain zzz", true, "1"},
        {"zeros as plain text: nothing to show", QByteArray(100000, '\0'), "", false, "1"},
        {"a body larger than the package may unpack", QByteArray(mb::MaxBodyEntryBytes + 1, '\0'), "", true, "0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        store.mailDown({{"messg00001.zip", "d", "Письмо", "0", "0"}});
        // The same record and package name are reused for every case; open() reloads the table, so
        // each case starts from flag "0".
        store.zipPackage("mail/download/messg00001.zip", {{"them.txt", "s\r\n"}, {"text.rtf", c.body}});
        open();
        const ShownBody shown = shownBody(*mailbox.RichEdit1->document());
        EXPECT_EQ(shown.noted, c.cut);
        const QString text = shown.paragraphs.join(QString());
        EXPECT_EQ(text.left(c.startsWith.size()), c.startsWith);
        // Every case must stay within all three bounds: total characters, number of paragraphs and
        // characters per paragraph.
        EXPECT_LE(text.size(), mb::MaxBodyChars);
        EXPECT_LE(shown.paragraphs.size(), mb::MaxBodyParagraphs);
        for (const QString &p : shown.paragraphs)
            ASSERT_LE(p.size(), mb::MaxBodyParagraphChars);
        EXPECT_EQ(flag(1), c.flag);
        EXPECT_TRUE(noWorkingFiles());
    }
    // What is cut is cut at the bounds, not before.
    store.zipPackage("mail/download/messg00001.zip", {{"text.rtf", longParagraph}});
    open();
    // A cut body is filled exactly up to MaxBodyChars, not stopped short of it.
    EXPECT_EQ(shownBody(*mailbox.RichEdit1->document()).paragraphs.join(QString()).size(), mb::MaxBodyChars);
    store.zipPackage("mail/download/messg00001.zip", {{"text.rtf", manyParagraphs}});
    open();
    EXPECT_EQ(shownBody(*mailbox.RichEdit1->document()).paragraphs.size(), mb::MaxBodyParagraphs);
    // The last block is the note, and its first fragment is italic, which sets it apart from the
    // body text.
    EXPECT_TRUE(mailbox.RichEdit1->document()->lastBlock().begin().fragment().charFormat().fontItalic())
        << "the note stands apart";
}

TEST_F(Mailbox, TheBodyIsUnpackedUpToItsBoundOnly)
{
    namespace mb = xr::mailbox;
    const struct {
        const char *name;
        qint64 bodyBytes;
        bool unpacked;
    } cases[] = {
        {"a body at the bound", mb::MaxBodyEntryBytes, true},
        {"a body one byte over it", mb::MaxBodyEntryBytes + 1, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The attachment is not bound by the body's cap.
        store.zipPackage("mail/download/messg00001.zip", {{"them.txt", "s\r\n"},
                                                         {"text.rtf", QByteArray(c.bodyBytes, 'x')},
                                                         {"include.xls", QByteArray(mb::MaxBodyEntryBytes + 1, 'y')}});
        // UnpackMessage is called directly with the package name, without opening the mailbox.
        const mb::TUnpackedMessage unpacked = mb::UnpackMessage("messg00001.zip");
        EXPECT_EQ(unpacked.BodyTooLarge, !c.unpacked);
        EXPECT_EQ(store.exists("temp/text.rtf"), c.unpacked);
        if (c.unpacked) {
            EXPECT_EQ(QFileInfo(store.path("temp/text.rtf")).size(), c.bodyBytes);
        }
        EXPECT_TRUE(store.exists("temp/them.txt"));
        // include.xls is unpacked in full even though it is one byte over the body's bound.
        EXPECT_EQ(QFileInfo(store.path("temp/include.xls")).size(), mb::MaxBodyEntryBytes + 1);
        // DeleteWorkingFiles removes all three working files, so the next case starts from an
        // empty temp.
        mb::DeleteWorkingFiles();
        EXPECT_TRUE(noWorkingFiles());
    }
}

TEST_F(Mailbox, APackageOfTooManyEntriesIsNotUnpacked)
{
    store.mailDown({{"messg00001.zip", "d", "Много", "0", "0"}});
    // 1001 entries in all. Text.rtf comes first, yet nothing is unpacked: the body is empty, the
    // message stays unread and temp stays empty.
    QList<std::tuple<QString, QByteArray, bool>> entries{{"text.rtf", mailtest::rtfOf("Текст"), false}};
    for (int i = 0; i < 1000; ++i)
        entries.append({QString("e%1").arg(i), "x", false});
    store.craftedPackage("mail/download/messg00001.zip", entries);
    open();
    EXPECT_TRUE(body().isEmpty());
    EXPECT_EQ(flag(1), "0");
    EXPECT_TRUE(store.files("temp").isEmpty());
}

} // namespace
