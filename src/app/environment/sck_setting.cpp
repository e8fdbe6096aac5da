#include "environment/sck_setting.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QVBoxLayout>
#include <cmath>

#include "environment/port_settings.hpp"
#include "framework/messages.hpp"
#include "window_placement.hpp"

namespace vertanum::app {
namespace {

QString SettingsPath() {
    return QString(kSettingsKey).replace('\\', '/') + "/" + kSckSettingValue;
}

}  // namespace

std::optional<double> LoadSckPhase(const QString& settings_file) {
    const QSettings settings(settings_file, QSettings::IniFormat);
    bool ok = false;
    const double value = settings.value(SettingsPath()).toDouble(&ok);
    if (!ok || !(value > 0.0) || value > kLongestSckPhaseUs) return std::nullopt;
    return value;
}

bool StoreSckPhase(const QString& settings_file, std::optional<double> microseconds) {
    QSettings settings(settings_file, QSettings::IniFormat);
    if (microseconds) {
        settings.setValue(SettingsPath(), *microseconds);
    } else {
        settings.remove(SettingsPath());
    }
    settings.sync();
    return settings.status() == QSettings::NoError;
}

SckInput ParseSckInput(const QString& typed) {
    const QString text = typed.trimmed();
    SckInput input;
    if (text.isEmpty()) {
        input.valid = true;
        return input;
    }
    // Either decimal mark, as people write it; digits only, no signs, exponents or groups.
    static const QRegularExpression kDecimal(R"(^(\d+([.,]\d*)?|[.,]\d+)$)");
    if (!kDecimal.match(text).hasMatch()) {
        input.refusal = "«" + text.left(20).toStdString() +
                        "» — не число. Введите полупериод SCK в микросекундах, например 0,5 или "
                        "2; для автоматического выбора — 0 или пустое поле.";
        return input;
    }
    QString dotted = text;
    dotted.replace(',', '.');
    const double value = QLocale::c().toDouble(dotted);
    if (!std::isfinite(value) || value > kLongestSckPhaseUs) {
        input.refusal = "Полупериод SCK — не больше " +
                        std::to_string(static_cast<int>(kLongestSckPhaseUs)) + " мкс.";
        return input;
    }
    input.valid = true;
    if (value > 0.0) input.phase = value;
    return input;
}

QString SckPhaseText(double microseconds) {
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator);
    return russian.toString(microseconds, 'g', 6);
}

SckDialog::SckDialog(std::optional<double> phase, Messages& messages, QWidget* parent)
    : QDialog(parent), messages_(messages), phase_(phase) {
    setObjectName("frmSck");
    setWindowTitle("Скорость SCK");
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        "Кратчайший полупериод SCK, мкс. Число (например 0,5 или 2) задает скорость как есть, без "
        "замедления. Пустое поле или 0 — автоматически: безопасная скорость для заводской частоты "
        "микросхемы, с замедлением при потере связи.",
        this);
    text->setWordWrap(true);
    layout->addWidget(text);
    edit_ = new QLineEdit(phase ? SckPhaseText(*phase) : QString(), this);
    edit_->setObjectName("edtSck");
    edit_->setPlaceholderText("автоматически");
    layout->addWidget(edit_);
    auto* buttons = new QDialogButtonBox(this);
    default_ = buttons->addButton("По умолчанию", QDialogButtonBox::ResetRole);
    default_->setObjectName("btnSckDefault");
    default_->setToolTip("Автоматический выбор скорости");
    ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok_->setObjectName("btnSckOk");
    ok_->setDefault(true);
    QPushButton* cancel = buttons->addButton("Отмена", QDialogButtonBox::RejectRole);
    cancel->setObjectName("btnSckCancel");
    connect(default_, &QPushButton::clicked, this, [this] { edit_->clear(); });
    connect(ok_, &QPushButton::clicked, this, &SckDialog::Accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(fontMetrics().averageCharWidth() * 60);
}

void SckDialog::Accept() {
    const SckInput input = ParseSckInput(edit_->text());
    if (!input.valid) {
        messages_.Error(input.refusal);
        edit_->setFocus(Qt::OtherFocusReason);
        edit_->selectAll();
        return;
    }
    phase_ = input.phase;
    accept();
}

bool AskSckPhase(QWidget* parent, const QString& settings_file, Messages& messages,
                 const std::function<bool(SckDialog&)>& answer) {
    SckDialog dialog(LoadSckPhase(settings_file), messages, parent);
    FitIntoScreen(dialog, parent);
    const bool answered = answer && answer(dialog);
    if (!answered) dialog.exec();
    if (dialog.result() != QDialog::Accepted) return false;
    return StoreSckPhase(settings_file, dialog.Phase());
}

}  // namespace vertanum::app
