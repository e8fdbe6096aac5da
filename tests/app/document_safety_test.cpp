// The window never destroys a user's file: a save over a file that another program changed is
// refused (with the offer of another name), Save As keeps the replaced file's permissions and
// owner in the new file and its backup, a target named .BAK survives a failed save, and the
// report exports land whole and never over a write-protected file.
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QTest>

#include "../support/file_owner.hpp"
#include "../support/file_size_limit.hpp"
#include "app_test_support.hpp"
#include "config/file_io.hpp"
#include "report/report_layout.hpp"
#include "report/report_preview.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

using vertanum::testing::Owner;
using vertanum::testing::OwnerOf;

namespace {

const std::string kTheirs = "[DEVICES]\r\nName=KRV\r\nType=TKRV\r\n[MEMORY]\r\n$00FE=1\r\n";

}  // namespace

class DocumentSafetyTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void aFileChangedByAnotherProgramIsNotOverwritten_data() {
        QTest::addColumn<bool>("save_elsewhere");
        QTest::newRow("refused, kept for later") << false;
        QTest::newRow("saved under another name") << true;
    }
    void aFileChangedByAnotherProgramIsNotOverwritten() {
        QFETCH(bool, save_elsewhere);
        WindowUnderTest w;
        const std::string path = w.Path("site.qcf");
        const std::string elsewhere = w.Path("mine.qcf");
        w.NewKrv();
        w.dialogs.saves.push_back(path);
        QCOMPARE(w->devSave(2, kKrv), 1);
        // The command line changes the file while the window has it open.
        WriteFile(path, kTheirs);
        w->Registry().At(kKrv)->Modified = true;
        w.messages.shown.clear();
        w.messages.answers = {MessageAnswer::Ok,
                              save_elsewhere ? MessageAnswer::Yes : MessageAnswer::No};
        if (save_elsewhere) w.dialogs.saves.push_back(elsewhere);
        QCOMPARE(w->devSave(1, kKrv), save_elsewhere ? 1 : -1);

        QCOMPARE(ReadFile(path), kTheirs);
        QVERIFY(w.messages.shown.size() >= 2);
        QCOMPARE(w.messages.shown[0].text,
                 "Файл " + path +
                     " изменён другой программой после того, как был открыт.\r"
                     "Данные не сохранены, файл на диске не изменён.");
        QCOMPARE(w.messages.shown[1].text, std::string("Сохранить документ под другим именем?"));
        QCOMPARE(w.messages.shown[1].buttons, MessageButtons::YesNo);
        const TDevices* model = w->Registry().At(kKrv);
        QCOMPARE(model->Modified, !save_elsewhere);
        QCOMPARE(model->FileName, save_elsewhere ? elsewhere : path);
        QCOMPARE(config::FileExists(elsewhere), save_elsewhere);
        if (save_elsewhere) QVERIFY(ReadFile(elsewhere).find("Type=TKRV") != std::string::npos);
    }

    void saveAsKeepsThePermissionsAndOwnerOfTheFileItReplaces() {
        WindowUnderTest w;
        const std::string path = w.Path("secret.qcf");
        WriteFile(path, kTheirs);
        QVERIFY(::chmod(path.c_str(), 0600) == 0);
        // Only root may give a file to someone else: the tests run as root in CI.
        if (::geteuid() == 0) QVERIFY(::chown(path.c_str(), 4321, 4321) == 0);
        const Owner before = OwnerOf(path);
        w.NewKrv();
        w.dialogs.saves.push_back(path);
        w.messages.answers.push_back(MessageAnswer::Ok);
        QCOMPARE(w->devSave(2, kKrv), 1);
        QVERIFY(ReadFile(path).find("$00FE=18") != std::string::npos);
        QCOMPARE(ReadFile(w.Path("secret.BAK")), kTheirs);
        QVERIFY(OwnerOf(path) == before);
        QVERIFY(OwnerOf(w.Path("secret.BAK")) == before);
    }

    void saveAsOntoTheOpenFileKeepsWhatNoModelOwns() {
        WindowUnderTest w;
        const std::string path = w.Path("site.qcf");
        const std::string original = kTheirs + "[FOREIGN]\r\nKey=kept\r\n";
        WriteFile(path, original);
        w.dialogs.opens.push_back(path);
        QCOMPARE(w->devOpen(8, 0), 0);
        w.dialogs.saves.push_back(path);
        w.messages.answers.push_back(MessageAnswer::Ok);
        QCOMPARE(w->devSave(2, kKrv), 1);
        const std::string saved = ReadFile(path);
        QVERIFY(saved.find("[FOREIGN]\r\nKey=kept\r\n") != std::string::npos);
        QVERIFY(saved.find("Name=KRV") != std::string::npos);
        QCOMPARE(ReadFile(w.Path("site.BAK")), original);
        QCOMPARE(w->Registry().At(kKrv)->FileName, path);
    }

    void aBackupThatCannotBeMadeStopsTheSaveAndOffersAnotherName() {
        WindowUnderTest w;
        const std::string path = w.Path("panel.qcf");
        const std::string elsewhere = w.Path("other.qcf");
        WriteFile(path, kTheirs);
        QVERIFY(QDir().mkdir(QString::fromStdString(w.Path("panel.BAK"))));
        w.NewKrv();
        w.dialogs.saves = {path, elsewhere};
        w.messages.answers = {MessageAnswer::Ok, MessageAnswer::Ok, MessageAnswer::Yes};
        QCOMPARE(w->devSave(2, kKrv), 1);
        QCOMPARE(ReadFile(path), kTheirs);
        QVERIFY(w.messages.shown.size() >= 3);
        QCOMPARE(w.messages.shown[1].text, std::string("Невозможно создать backup файл."));
        QCOMPARE(w.messages.shown[2].text, std::string("Сохранить документ под другим именем?"));
        QVERIFY(ReadFile(elsewhere).find("Type=TKRV") != std::string::npos);
        QCOMPARE(w->Registry().At(kKrv)->FileName, elsewhere);
        QVERIFY(!w->Registry().At(kKrv)->Modified);
    }

    void aFailedSaveAsOntoAFileNamedBakLeavesIt() {
        WindowUnderTest w;
        const std::string path = w.Path("panel.BAK");
        WriteFile(path, kTheirs);
        w.NewKrv();
        w.dialogs.saves.push_back(path);
        w.messages.answers.push_back(MessageAnswer::Ok);
        {
            // A full disk: the new file cannot be written.
            vertanum::testing::FileSizeLimit full(512);
            QCOMPARE(w->devSave(2, kKrv), -1);
        }
        QCOMPARE(ReadFile(path), kTheirs);
        // The file cannot be its own backup; the window says so in its usual words.
        QVERIFY(w.messages.shown.size() >= 2);
        QCOMPARE(w.messages.shown[1].text, std::string("Невозможно создать backup файл."));
        QVERIFY(!w->Registry().At(kKrv)->HasFile());
        QVERIFY(w->Registry().At(kKrv)->Modified);
        // Once there is room, the file is replaced (without a backup of itself).
        w.dialogs.saves.push_back(path);
        w.messages.answers = {};
        QCOMPARE(w->devSave(2, kKrv), 1);
        QVERIFY(ReadFile(path).find("$00FE=18") != std::string::npos);
    }

    void reportExportsLandWholeAndNeverOverAProtectedFile() {
        QTemporaryDir dir;
        const ReportDocument document{"КРВ", {{"MasterCode", "Код мастера", "1234"}}, "", ""};
        const std::string protected_file = dir.filePath("protected.txt").toStdString();
        WriteFile(protected_file, "mine");
        QVERIFY(::chmod(protected_file.c_str(), 0444) == 0);
        const std::string private_file = dir.filePath("private.rtf").toStdString();
        WriteFile(private_file, "old");
        QVERIFY(::chmod(private_file.c_str(), 0600) == 0);

        QVERIFY(!ExportReportText(document, {QString::fromStdString(protected_file)}));
        QVERIFY(!ExportReportPdf(document, {QString::fromStdString(protected_file)}));
        QCOMPARE(ReadFile(protected_file), std::string("mine"));
        QVERIFY(ExportReportRtf(document, {QString::fromStdString(private_file)}));
        QVERIFY(ReadFile(private_file).starts_with("{\\rtf"));
        QCOMPARE(OwnerOf(private_file).mode & 0777, 0600u);
        {
            vertanum::testing::FileSizeLimit full(16);
            QVERIFY(!ExportReportPdf(document, {QString::fromStdString(private_file)}));
        }
        QVERIFY(ReadFile(private_file).starts_with("{\\rtf"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }

    // A report holds the document's codes: made from a private document, a new export file is as
    // private as the document, whatever the umask; a failure says why.
    void aReportOfAPrivateDocumentIsAsPrivateAsTheDocument() {
        QTemporaryDir dir;
        const ReportDocument document{"КРВ", {{"MasterCode", "Код мастера", "1234"}}, "", ""};
        const std::string site = dir.filePath("site.qcf").toStdString();
        WriteFile(site, "[DEVICES]\r\n");
        QVERIFY(::chmod(site.c_str(), 0600) == 0);
        const mode_t umask_before = ::umask(022);
        for (const char* name : {"report.txt", "report.pdf"}) {
            const QString out = dir.filePath(name);
            const bool pdf = QString(name).endsWith(".pdf");
            const ReportOutput output{out, QString::fromStdString(site)};
            QVERIFY(pdf ? ExportReportPdf(document, output) : ExportReportText(document, output));
            QCOMPARE(OwnerOf(out.toStdString()).mode & 0777, 0600u);
        }
        ::umask(umask_before);
        QString why;
        QVERIFY(!ExportReportText(document, {dir.filePath("no/such/folder/r.txt"), {}, &why}));
        QVERIFY(!why.isEmpty());
    }

    // The open configuration is never replaced by a report export, however its path is spelt;
    // any other file is written as usual.
    void aReportExportNeverReplacesTheOpenDocument() {
        QTemporaryDir dir;
        const std::string document_path = dir.filePath("site.qcf").toStdString();
        WriteFile(document_path, kTheirs);
        TfrmPreview preview(ReportDocument{"КРВ", {{"MasterCode", "Код мастера", "1234"}}, "", ""});
        preview.SetProtectedFile(QString::fromStdString(document_path));
        for (const QString& spelt :
             {QString::fromStdString(document_path), dir.path() + "/./site.qcf",
              dir.path() + "/../" + QDir(dir.path()).dirName() + "/site.qcf"}) {
            for (const char* filter : {"Текст (*.txt)", "Документ PDF (*.pdf)",
                                       "Документ RTF (*.rtf)", "Подготовленный отчет (*.vrp)"}) {
                QString why;
                QVERIFY(!preview.ExportTo(spelt, filter, &why));
                QVERIFY2(why.contains("открытый документ"), qPrintable(why));
            }
        }
        QCOMPARE(ReadFile(document_path), kTheirs);

        QString why;
        QVERIFY(preview.ExportTo(dir.filePath("site.txt"), "Текст (*.txt)", &why));
        QVERIFY(ReadFile(dir.filePath("site.txt").toStdString()).find("Код мастера") !=
                std::string::npos);
    }
};

QTEST_MAIN(DocumentSafetyTest)
#include "document_safety_test.moc"
