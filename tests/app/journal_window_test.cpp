// The programming journal from the window: every run kept with its document, a journal that
// cannot be written said in one box after the run's own message, and Программирование → Журнал…
// with its filters and its CSV.
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>

#include "app_test_support.hpp"
#include "environment/select_port_dialog.hpp"
#include "hardware/clock.hpp"
#include "hardware/programming_run.hpp"
#include "journal/journal_dialog.hpp"
#include "journal/journal_formats.hpp"
#include "journal/programming_journal.hpp"
#include "startup/desktop_window.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

// XDG_DATA_HOME in a folder of the test's own, put back afterwards.
class DataHome {
  public:
    DataHome() : old_(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", dir_.path().toLocal8Bit());
    }
    ~DataHome() { qputenv("XDG_DATA_HOME", old_); }
    std::string Journal() const {
        return (dir_.path() + "/vertanum/journal.sqlite3").toStdString();
    }
    QString Path(const QString& name) const { return dir_.path() + "/" + name; }

  private:
    QTemporaryDir dir_;
    QByteArray old_;
};

journal::JournalEntry Entry(const QDateTime& started, const std::string& model_class,
                            const std::string& model_name) {
    journal::JournalEntry e;
    e.started_ms = started.toMSecsSinceEpoch();
    e.started_utc = journal::UtcText(e.started_ms);
    e.started_local = journal::LocalText(e.started_ms);
    e.model_class = model_class;
    e.model_name = model_name;
    e.model_caption = "Прибор";
    e.result = "success";
    e.message = "Программирование завершено успешно";
    return e;
}

QStringList Column(const QTableWidget& table, int column) {
    QStringList texts;
    for (int row = 0; row < table.rowCount(); ++row) texts << table.item(row, column)->text();
    return texts;
}

}  // namespace

class JournalWindowTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    // A saved document programmed twice, the second time with the journal blocked by a folder in
    // its place: the first run is kept, the second says so in one box of its own.
    void runsFromTheWindowAreKept() {
        hardware::VirtualClock clock;
        hardware::ScopedClock scoped(clock);
        DataHome data;
        QTemporaryDir dir;
        RecordingMessages messages;
        ScriptedDialogs dialogs;
        const std::string built_in_only;
        MainWindowServices services;
        services.messages = &messages;
        services.dialogs = &dialogs;
        services.firmware_folder = &built_in_only;
        DesktopOptions options = SandboxedSimulatorOptions(dir.path());
        options.answer_port_dialog = [](TfrmSelectPort& dialog) {
            dialog.edtSelectPort()->setCurrentIndex(0);
            dialog.btnSelectPortOk()->click();
            return true;
        };
        DesktopWindow window(services, options);
        window.show();
        QCOMPARE(window.devOpen(16, kKrv), 0);
        const std::string document = (dir.path() + "/site.qcf").toStdString();
        dialogs.saves.push_back(document);
        QCOMPARE(window.devSave(2, kKrv), 1);

        messages.answers = {MessageAnswer::Yes, MessageAnswer::Ok};
        window.Action("mnuStart")->trigger();
        QCOMPARE(messages.shown.size(), std::size_t{2});
        std::string error;
        auto kept = journal::ProgrammingJournal(data.Journal()).Read({}, &error);
        QVERIFY2(kept.has_value(), error.c_str());
        QCOMPARE(kept->size(), std::size_t{1});
        QCOMPARE(kept->front().document_path, document);
        QCOMPARE(kept->front().model_class, std::string("TKRV"));
        QCOMPARE(kept->front().result, std::string("success"));
        QVERIFY(kept->front().simulated);
        const std::string success_text = messages.shown[1].text;

        QVERIFY(QDir().rename(QString::fromStdString(data.Journal()), data.Path("moved")));
        QVERIFY(QDir().mkpath(QString::fromStdString(data.Journal())));
        // The recorder answers on from where it stopped.
        messages.answers.insert(messages.answers.end(), {MessageAnswer::Yes, MessageAnswer::Ok});
        window.Action("mnuStart")->trigger();
        QCOMPARE(messages.shown.size(), std::size_t{5});
        QCOMPARE(messages.shown[3].text, success_text);
        QCOMPARE(messages.shown[4].icon, MessageIcon::Warning);
        QVERIFY2(messages.shown[4].text.starts_with(
                     "Программирование не записано в журнал: указана папка, а не файл."),
                 messages.shown[4].text.c_str());
    }

    void theJournalWindowFiltersAndSavesCsv() {
        DataHome data;
        const QDateTime now = QDateTime::currentDateTime();
        journal::ProgrammingJournal journal(data.Journal());
        std::string error;
        for (const auto& e :
             {Entry(now.addDays(-10), "TKRV", "KRV"), Entry(now.addDays(-3), "TQirel", "QIREL"),
              Entry(now.addDays(-1), "TKRV", "KRV"), Entry(now, "TKRV", "KRV")}) {
            QVERIFY2(journal.Add(e, &error), error.c_str());
        }
        TfrmJournal dialog(data.Journal());
        QTableWidget& table = *dialog.tblJournal();
        QCOMPARE(table.rowCount(), 4);
        // Oldest first.
        QCOMPARE(Column(table, 2), QStringList({"KRV", "QIREL", "KRV", "KRV"}));
        QCOMPARE(table.item(0, 0)->text(),
                 QString::fromStdString(journal::LocalText(now.addDays(-10).toMSecsSinceEpoch())));
        QCOMPARE(dialog.cbxModel()->count(), 3);  // all, KRV, QIREL

        dialog.cbxModel()->setCurrentIndex(dialog.cbxModel()->findData("TKRV"));
        QCOMPARE(table.rowCount(), 3);
        dialog.chkSince()->setChecked(true);
        dialog.edtSince()->setDate(now.addDays(-3).date());
        QCOMPARE(table.rowCount(), 2);
        dialog.chkUntil()->setChecked(true);
        dialog.edtUntil()->setDate(now.addDays(-1).date());
        QCOMPARE(table.rowCount(), 1);
        dialog.cbxModel()->setCurrentIndex(0);
        QCOMPARE(Column(table, 2), QStringList({"QIREL", "KRV"}));
        dialog.edtSince()->setDate(now.addDays(1).date());
        QCOMPARE(table.rowCount(), 0);
        QVERIFY(!dialog.btnExport()->isEnabled());
        dialog.chkSince()->setChecked(false);
        dialog.chkUntil()->setChecked(false);
        QCOMPARE(table.rowCount(), 4);

        // The CSV of what is shown, as private as the journal, written in place of an older one.
        const QString csv = data.Path("export.csv");
        {
            std::ofstream old(csv.toStdString());
            old << "old";
        }
        ::chmod(csv.toLocal8Bit().constData(), 0644);
        dialog.cbxModel()->setCurrentIndex(dialog.cbxModel()->findData("TQirel"));
        dialog.ask_export_file = [&] { return std::optional<QString>(csv); };
        dialog.btnExport()->click();
        QFile saved(csv);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll().toStdString(), journal::JournalCsv(dialog.Shown()));
        QCOMPARE(dialog.Shown().size(), std::size_t{1});
        struct stat about {};
        QCOMPARE(::stat(csv.toLocal8Bit().constData(), &about), 0);
        QCOMPARE(about.st_mode & 0777, 0600u);
        QVERIFY(dialog.lblStatus()->text().startsWith("Сохранено: "));

        QString why;
        QVERIFY(!dialog.ExportTo(QString::fromStdString(data.Journal()), &why));
        QVERIFY2(why.contains("сам журнал"), qPrintable(why));
    }

    // The command opens the window over the journal the runs write.
    void theCommandOpensTheJournal() {
        DataHome data;
        std::string error;
        QVERIFY(journal::ProgrammingJournal(data.Journal())
                    .Add(Entry(QDateTime::currentDateTime(), "TKRV", "KRV"), &error));
        QTemporaryDir dir;
        RecordingMessages messages;
        MainWindowServices services;
        services.messages = &messages;
        DesktopOptions options = SandboxedSimulatorOptions(dir.path());
        int shown = 0;
        options.answer_journal = [&](QDialog& dialog) {
            ++shown;
            QCOMPARE(dialog.windowTitle(), QString("Журнал программирования"));
            QCOMPARE(static_cast<TfrmJournal&>(dialog).tblJournal()->rowCount(), 1);
        };
        DesktopWindow window(services, options);
        QVERIFY(window.Action("mnuJournal")->isEnabled());
        window.Action("mnuJournal")->trigger();
        QCOMPARE(shown, 1);
        QVERIFY(messages.shown.empty());
    }
};

QTEST_MAIN(JournalWindowTest)
#include "journal_window_test.moc"
