// The device picker and the message boxes as the user sees them.
#include <QAbstractItemView>
#include <QAbstractProxyModel>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app_test_support.hpp"
#include "qt_messages.hpp"
#include "select_device_dialog.hpp"
#include "startup/qt_translations.hpp"

using namespace vertanum;
using namespace vertanum::app;
using namespace vertanum::app::testing;

namespace {

// Runs `answer` on the modal dialog that the next call opens.
void WhenModal(std::function<void(QWidget*)> answer) {
    QTimer::singleShot(0, [answer = std::move(answer)] {
        QWidget* modal = QApplication::activeModalWidget();
        QVERIFY(modal);
        answer(modal);
    });
}

QPushButton* ButtonWithText(QWidget* box, const QString& text) {
    for (auto* b : box->findChildren<QPushButton*>()) {
        if (b->text() == text) return b;
    }
    return nullptr;
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietOffscreenWarnings(); }

    void pickerListsEveryModelInRegistryOrder() {
        WindowUnderTest w;
        TfrmSelect picker(w->Registry(), w.window.get());
        QCOMPARE(picker.windowTitle(), QString("Выберите устройство"));
        QCOMPARE(picker.size(), QSize(708, 211));
        QCOMPARE(picker.cbxSelect()->size(), QSize(641, 108));
        QCOMPARE(picker.cbxSelect()->maxVisibleItems(), 5);
        QCOMPARE(picker.cbxSelect()->count(), 23);
        for (int i = 0; i < 23; ++i) {
            QCOMPARE(picker.cbxSelect()->itemText(i),
                     QString::fromStdString(w->Registry().At(i)->Caption));
            QVERIFY(!picker.cbxSelect()->itemIcon(i).isNull());
        }
        QCOMPARE(picker.cbxSelect()->findText("[НЕТ]"), -1);
        // Nothing chosen: OK waits for a choice.
        QCOMPARE(picker.SelectedPosition(), -1);
        QVERIFY(!picker.OkButton()->isEnabled());
        picker.cbxSelect()->setCurrentIndex(kKrv);
        QVERIFY(picker.OkButton()->isEnabled());
        QCOMPARE(picker.SelectedPosition(), kKrv);
        picker.cbxSelect()->setCurrentIndex(-1);
        QVERIFY(!picker.OkButton()->isEnabled());
    }

    // Dropped down, the list shows five items, not the whole screen; the keyboard chooses at
    // once, without a Tab to reach the list first; a picture is never cut by the closed field.
    void pickerDropsFiveItemsAndTakesTheKeyboard() {
        WindowUnderTest w;
        TfrmSelect picker(w->Registry(), w.window.get());
        picker.show();
        QApplication::setActiveWindow(&picker);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(picker.cbxSelect()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(picker.SelectedPosition(), 0);
        QVERIFY(picker.OkButton()->isEnabled());

        // Five whole items, whether the field has room below it (the dialog at the top of the
        // screen) or neither below nor above (its middle, as a centred dialog on a screen of
        // 768 pixels); the list stays on the screen.
        const QRect available = picker.screen()->availableGeometry();
        for (const int field_y : {0, available.height() / 2 - 60}) {
            picker.move(available.left(), available.top() + field_y);
            picker.cbxSelect()->showPopup();
            QAbstractItemView* list = picker.cbxSelect()->view();
            QVERIFY(list->isVisible());
            const int item = list->visualRect(list->model()->index(0, 0)).height();
            QVERIFY(item >= 72);
            QVERIFY2(list->viewport()->height() >= 5 * item &&
                         list->viewport()->height() < 5 * item + item / 2,
                     qPrintable(QString("%1 for items of %2 at %3")
                                    .arg(list->viewport()->height())
                                    .arg(item)
                                    .arg(field_y)));
            QVERIFY(available.contains(list->window()->geometry()));
            picker.cbxSelect()->hidePopup();
        }

        QStyleOptionComboBox option;
        option.initFrom(picker.cbxSelect());
        const QRect field = picker.cbxSelect()->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, picker.cbxSelect());
        const QRect picture = DevicePictureRect(field);
        QVERIFY(field.contains(picture));
        QVERIFY2(picture.height() >= 80, qPrintable(QString::number(picture.height())));
    }

    // Qt's own dialogs speak Russian, as the program does.
    void qtDialogsSpeakRussian() {
        QVERIFY(InstallQtTranslations());
        QVERIFY(InstallQtTranslations());  // once is enough; again changes nothing
        QFileDialog save(nullptr, "Сохранить отчет");
        save.setOption(QFileDialog::DontUseNativeDialog);
        save.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList english{"Look in:", "File &name:", "Files of type:", "&Save", "Cancel"};
        const QRegularExpression cyrillic("[А-Яа-я]");
        int seen = 0;
        for (const QLabel* label : save.findChildren<QLabel*>()) {
            if (label->text().isEmpty()) continue;
            ++seen;
            QVERIFY2(!english.contains(label->text()), qPrintable(label->text()));
            QVERIFY2(label->text().contains(cyrillic), qPrintable(label->text()));
        }
        QVERIFY(seen >= 3);
        for (const QPushButton* button : save.findChildren<QPushButton*>()) {
            if (button->text().isEmpty()) continue;
            QVERIFY2(button->text().contains(cyrillic), qPrintable(button->text()));
        }
    }

    // What Debian's translations leave in English is made Russian by the program: the file
    // types ("Folder", "File") and the sizes and dates of the details view ("2.00 KiB").
    void fileDialogDetailsInRussian() {
        QVERIFY(InstallQtTranslations());
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "Folder"),
                 QString("Папка"));
        QCOMPARE(QCoreApplication::translate("QAbstractFileIconProvider", "%1 File").arg("qcf"),
                 QString("Файл qcf"));
        // Everything else still comes from Qt's own translations.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Look in:"), QString("Перейти к:"));
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("объект"));
        WriteFile(dir.filePath("site.qcf").toStdString(), std::string(2048, 'x'));
        QFileDialog dialog(nullptr, "Открыть", dir.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setViewMode(QFileDialog::Detail);
        ShowFileDetailsInRussian(dialog);
        QAbstractProxyModel* shown = dialog.proxyModel();
        QVERIFY(shown);
        auto* files = dialog.findChild<QFileSystemModel*>();
        QVERIFY(files);
        const QModelIndex folder = files->index(dir.path());
        QTRY_COMPARE(files->rowCount(folder), 2);
        const QModelIndex file =
            dialog.proxyModel()->mapFromSource(files->index(dir.filePath("site.qcf")));
        const QModelIndex sub =
            dialog.proxyModel()->mapFromSource(files->index(dir.filePath("объект")));
        QCOMPARE(file.siblingAtColumn(1).data().toString(), QString("2,00 КБ"));
        QCOMPARE(sub.siblingAtColumn(2).data().toString(), QString("Папка"));
        QVERIFY(!file.siblingAtColumn(3).data().toString().contains(QRegularExpression("AM|PM")));
    }

    void russianDataSizes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("bytes") << qint64(512) << "512 байт";
        QTest::newRow("kilobytes") << qint64(2048) << "2,00 КБ";
        QTest::newRow("megabytes") << qint64(5) * 1024 * 1024 + 512 * 1024 << "5,50 МБ";
        QTest::newRow("gigabytes") << qint64(3) * 1024 * 1024 * 1024 << "3,00 ГБ";
    }
    void russianDataSizes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(RussianDataSize(bytes), text);
    }

    // Every picture is there and whole: nothing of it touches its edges, where it would be cut.
    // The QV710 module's label stands whole on its face (between its outlines at 24 and 72 of
    // 96 pixels across), clear of the face's edges.
    void theQv710LabelIsWhole() {
        const QImage image =
            TfrmSelect::DevicePicture(0).toImage().convertToFormat(QImage::Format_ARGB32);
        int left = image.width();
        int right = -1;
        for (int y = 42; y < 66; ++y) {
            for (int x = 26; x < 71; ++x) {
                const QRgb pixel = image.pixel(x, y);
                if (qAlpha(pixel) > 128 && qRed(pixel) < 0x70 && qGreen(pixel) < 0x70 &&
                    qBlue(pixel) < 0x70) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        QVERIFY(right > left);
        QVERIFY2(left >= 30 && right <= 66, qPrintable(QString("%1..%2").arg(left).arg(right)));
    }

    void everyPictureIsThere() {
        for (int i = 0; i < 7; ++i) {
            const QPixmap picture = TfrmSelect::DevicePicture(i);
            QVERIFY2(!picture.isNull(), qPrintable(QString::number(i)));
            const QImage image = picture.toImage().convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < image.height(); ++y) {
                for (int x : {0, 1, image.width() - 2, image.width() - 1}) {
                    QVERIFY2(qAlpha(image.pixel(x, y)) == 0,
                             qPrintable(QString("picture %1 at %2,%3").arg(i).arg(x).arg(y)));
                }
            }
        }
    }

    void pickerAnsweredOkAndCancel() {
        WindowUnderTest w;
        QtDialogs dialogs;
        WhenModal([](QWidget* modal) {
            auto* picker = qobject_cast<TfrmSelect*>(modal);
            QVERIFY(picker);
            picker->cbxSelect()->setCurrentIndex(21);
            QTest::mouseClick(picker->OkButton(), Qt::LeftButton);
        });
        QCOMPARE(dialogs.PickDevice(w.window.get(), w->Registry(), -1), std::optional<int>(21));
        WhenModal([](QWidget* modal) {
            QTest::mouseClick(qobject_cast<TfrmSelect*>(modal)->CancelButton(), Qt::LeftButton);
        });
        QCOMPARE(dialogs.PickDevice(w.window.get(), w->Registry(), -1), std::nullopt);
    }

    void messageBoxesInRussian() {
        QtMessages messages;
        QString shown_text;
        WhenModal([&](QWidget* modal) {
            shown_text = qobject_cast<QMessageBox*>(modal)->text();
            QVERIFY(ButtonWithText(modal, "Да"));
            QVERIFY(ButtonWithText(modal, "Отмена"));
            QTest::mouseClick(ButtonWithText(modal, "Нет"), Qt::LeftButton);
        });
        QCOMPARE(messages.Show({MessageIcon::Information, "Сохранить\rданные",
                                MessageButtons::YesNoCancel, MessageAnswer::Yes}),
                 MessageAnswer::No);
        QCOMPARE(shown_text, QString("Сохранить\nданные"));

        WhenModal([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Escape); });
        QCOMPARE(messages.Show({MessageIcon::Question, "Заменить?", MessageButtons::OkCancel,
                                MessageAnswer::Ok}),
                 MessageAnswer::Cancel);

        // A box that only lets the user give up has one button, "Отмена", and no "OK".
        bool has_ok = true;
        WhenModal([&](QWidget* modal) {
            has_ok = ButtonWithText(modal, "OK") != nullptr;
            QPushButton* cancel = ButtonWithText(modal, "Отмена");
            QVERIFY(cancel);
            QTest::mouseClick(cancel, Qt::LeftButton);
        });
        QCOMPARE(messages.Show({MessageIcon::Error, "Порт не открыт.", MessageButtons::Cancel,
                                MessageAnswer::Cancel}),
                 MessageAnswer::Cancel);
        QVERIFY(!has_ok);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
