#include "journal/journal_dialog.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <map>

#include "config/file_io.hpp"
#include "config/safe_write.hpp"
#include "dialogs.hpp"
#include "journal/journal_formats.hpp"
#include "journal/programming_journal.hpp"

namespace vertanum::app {
namespace {

QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::optional<std::int64_t> StartOfDay(const QDate& date) {
    return journal::ParseLocalMoment(date.toString("yyyy-MM-dd").toStdString());
}

QString SckText(double phase_us) {
    return phase_us > 0 ? QString::number(phase_us) : QString();
}

// The columns, their captions and what each shows of an entry.
struct Column {
    const char* caption;
    std::function<QString(const journal::JournalEntry&)> text;
};

const std::vector<Column>& Columns() {
    static const std::vector<Column> columns = {
        {"Время", [](const auto& e) { return Q(e.started_local); }},
        {"Длительность", [](const auto& e) { return Q(journal::DurationText(e.duration_ms)); }},
        {"Модель", [](const auto& e) { return Q(e.model_name); }},
        {"Результат", [](const auto& e) { return Q(journal::ResultWord(e.result)); }},
        {"Сообщение", [](const auto& e) { return Q(journal::FirstLine(e.message)); }},
        {"Документ",
         [](const auto& e) {
             return e.document_path.empty() ? QString("(не сохранён)") : Q(e.document_path);
         }},
        {"Кабель",
         [](const auto& e) { return e.simulated ? QString("имитация") : Q(e.cable_key); }},
        {"Сигнатура", [](const auto& e) { return Q(e.signature); }},
        {"SCK, мкс", [](const auto& e) { return SckText(e.sck_phase_us); }},
        {"SHA-256 flash", [](const auto& e) { return Q(e.flash_sha256); }},
        {"SHA-256 EEPROM", [](const auto& e) { return Q(e.eeprom_sha256); }},
        {"Пользователь", [](const auto& e) { return Q(e.user); }},
        {"Компьютер", [](const auto& e) { return Q(e.host); }},
        {"Версия", [](const auto& e) { return Q(e.program_version); }},
    };
    return columns;
}

QDateEdit* DateEdit(const QString& name, QWidget* parent) {
    auto* edit = new QDateEdit(QDate::currentDate(), parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    edit->setDisplayFormat("dd.MM.yyyy");
    edit->setEnabled(false);
    return edit;
}

}  // namespace

TfrmJournal::TfrmJournal(std::string journal_path, QWidget* parent)
    : QDialog(parent), journal_path_(std::move(journal_path)) {
    setObjectName("frmJournal");
    setWindowTitle("Журнал программирования");
    resize(980, 520);

    since_on_ = new QCheckBox("С", this);
    since_on_->setObjectName("chkSince");
    since_ = DateEdit("edtSince", this);
    until_on_ = new QCheckBox("по", this);
    until_on_->setObjectName("chkUntil");
    until_ = DateEdit("edtUntil", this);
    model_ = new QComboBox(this);
    model_->setObjectName("cbxModel");
    model_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    auto* filters = new QHBoxLayout;
    filters->addWidget(since_on_);
    filters->addWidget(since_);
    filters->addWidget(until_on_);
    filters->addWidget(until_);
    filters->addSpacing(16);
    filters->addWidget(new QLabel("Модель:", this));
    filters->addWidget(model_);
    filters->addStretch();

    table_ = new QTableWidget(this);
    table_->setObjectName("tblJournal");
    table_->setColumnCount(static_cast<int>(Columns().size()));
    QStringList captions;
    for (const Column& column : Columns()) captions << column.caption;
    table_->setHorizontalHeaderLabels(captions);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->verticalHeader()->setVisible(false);
    table_->setWordWrap(false);

    status_ = new QLabel(this);
    status_->setObjectName("lblStatus");
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    export_ = new QPushButton("Сохранить в CSV…", this);
    export_->setObjectName("btnExport");
    export_->setToolTip("Сохранить показанные записи в файл CSV для электронной таблицы");
    auto* close = new QPushButton("Закрыть", this);
    close->setObjectName("btnClose");
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(export_);
    bottom->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(table_, 1);
    layout->addLayout(bottom);

    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(export_, &QPushButton::clicked, this, [this] { Export(); });
    for (QCheckBox* box : {since_on_, until_on_}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            since_->setEnabled(since_on_->isChecked());
            until_->setEnabled(until_on_->isChecked());
            Refresh();
        });
    }
    for (QDateEdit* edit : {since_, until_}) {
        connect(edit, &QDateEdit::dateChanged, this, [this] { Refresh(); });
    }

    std::string error;
    const auto all = journal::ProgrammingJournal(journal_path_).Read({}, &error);
    FillModels(all ? *all : std::vector<journal::JournalEntry>{});
    connect(model_, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    Refresh();
}

void TfrmJournal::FillModels(const std::vector<journal::JournalEntry>& all) {
    model_->addItem("Все модели");
    std::map<std::string, std::string> models;  // class name: what the list shows
    for (const auto& e : all) models[e.model_class] = e.model_name + " — " + e.model_caption;
    for (const auto& [model_class, shown] : models) model_->addItem(Q(shown), Q(model_class));
}

void TfrmJournal::Refresh() {
    journal::JournalFilter filter;
    if (since_on_->isChecked()) filter.since_ms = StartOfDay(since_->date());
    // The last day shown whole.
    if (until_on_->isChecked()) filter.before_ms = StartOfDay(until_->date().addDays(1));
    if (const QString model = model_->currentData().toString(); !model.isEmpty()) {
        filter.model_class = model.toStdString();
    }
    std::string error;
    auto entries = journal::ProgrammingJournal(journal_path_).Read(filter, &error);
    if (!entries) {
        Show({});
        status_->setText("Журнал не прочитан: " + Q(error) + ".");
        return;
    }
    Show(std::move(*entries));
}

void TfrmJournal::Show(std::vector<journal::JournalEntry> entries) {
    shown_ = std::move(entries);
    table_->setRowCount(static_cast<int>(shown_.size()));
    for (int row = 0; row < static_cast<int>(shown_.size()); ++row) {
        const journal::JournalEntry& e = shown_[static_cast<std::size_t>(row)];
        for (int column = 0; column < static_cast<int>(Columns().size()); ++column) {
            auto* item = new QTableWidgetItem(Columns()[static_cast<std::size_t>(column)].text(e));
            // The message column shows its first line; the whole message is in its tooltip.
            item->setToolTip(column == 4 ? Q(e.message) : item->text());
            table_->setItem(row, column, item);
        }
    }
    table_->resizeColumnsToContents();
    table_->scrollToBottom();
    export_->setEnabled(!shown_.empty());
    status_->setText(shown_.empty() ? QString("Записей нет.")
                                    : "Записей: " + QString::number(shown_.size()));
}

bool TfrmJournal::ExportTo(const QString& path, QString* why) const {
    const std::string target = path.toStdString();
    if (config::NameSameFile(target, journal_path_)) {
        *why = "Файл\n" + path + "\n— сам журнал; записи в него не сохранены.";
        return false;
    }
    config::FileError error;
    config::WriteOptions options;
    // The export is as private as the journal: it says who programmed what, where.
    options.made_from = journal_path_;
    if (!config::WriteFileAtomically(target, journal::JournalCsv(shown_), &error, options)) {
        *why = "Не удалось записать файл\n" + path + "\n" + Q(error.reason);
        return false;
    }
    return true;
}

void TfrmJournal::Export() {
    std::optional<QString> path;
    if (ask_export_file) {
        path = ask_export_file();
    } else {
        QFileDialog dialog(this, "Сохранить журнал", QString(), "Таблица CSV (*.csv)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("csv");
        ShowFileDetailsInRussian(dialog);
        PrepareFileDialog(dialog,
                          {{},
                           "журнал-программирования-" +
                               QDate::currentDate().toString("yyyy-MM-dd").toStdString() + ".csv"},
                          this);
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
            path = dialog.selectedFiles().first();
        }
    }
    if (!path || path->isEmpty()) return;
    QString why;
    if (!ExportTo(*path, &why)) {
        QMessageBox::critical(this, windowTitle(), why);
        return;
    }
    status_->setText("Сохранено: " + *path);
}

}  // namespace vertanum::app
