#include "startup/qt_translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace vertanum::app {
namespace {

// Answers the few texts Qt's own translations miss; everything else goes on to them.
class FileTypeTranslator : public QTranslator {
  public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        return FileTypeTranslation(context, source);
    }
};

}  // namespace

QString FileTypeTranslation(const char* context, const char* source) {
    if (!context || !source || qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const char* const kTexts[][2] = {
        {"Folder", "Папка"}, {"File", "Файл"}, {"%1 File", "Файл %1"}, {"Drive", "Диск"}};
    for (const auto& [english, russian] : kTexts) {
        if (qstrcmp(source, english) == 0) return QString::fromUtf8(russian);
    }
    return {};
}

bool InstallQtTranslations() {
    // One translator for the whole run, installed once however often this is called.
    static QTranslator* translator = nullptr;
    if (translator) return true;
    auto* loaded = new QTranslator(QCoreApplication::instance());
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    if (!loaded->load(russian, "qtbase", "_", QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete loaded;
        return false;
    }
    QCoreApplication::installTranslator(loaded);
    // Installed last, asked first: it answers only what the other leaves in English.
    QCoreApplication::installTranslator(new FileTypeTranslator(QCoreApplication::instance()));
    translator = loaded;
    return true;
}

}  // namespace vertanum::app
