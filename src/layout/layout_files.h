#pragma once
// Layout files: the line positions (.blm5), the package (.mkt) of positions
// and structure, and the layout in use with the window title that names it
// and the layout-modified state. The main window shows this state and asks
// the user the questions; the work is done here.

#include "layout/line_set.h"
#include "layout/structure.h"
#include "state/app_state.h"

#include <QObject>
#include <QString>

namespace blanker {

class TIniDocument;

// The line-position file: free lines in a section of their own name with X
// and Y, X-linked lines under [OnlyY], Y-linked and vertical lines under
// [OnlyX]. Missing keys and values that do not parse give 20 mm.
void ReadLinePositions(TLineSet &lines, const TIniDocument &ini);
void WriteLinePositions(const TLineSet &lines, TIniDocument &ini);
// Whether the document holds anything of a line-position file.
bool LooksLikeLinePositions(const TLineSet &lines, const TIniDocument &ini);
// A missing file reads as empty (every line at its default). A file that is
// there but unreadable or without a single known section is refused with
// "Неправильний формат файлу" and the lines stay where they are.
bool LoadLinePositions(TLineSet &lines, const QString &fileName, QString *error = nullptr);
// Keys already in the file and not written stay. Atomic.
bool SaveLinePositions(const TLineSet &lines, const QString &fileName, QString *error = nullptr);

class TLayoutDocument : public QObject {
    Q_OBJECT
public:
    TLayoutDocument(TAppState &state, TLineSet &lines, TStructureModel &structure, QObject *parent = nullptr);

    // Start-up: creates the line set and opens the remembered layout, or the
    // default one of the parts mode. When the remembered file cannot be
    // opened the default is opened instead and the error is reported.
    bool InitLayout(QString *error = nullptr);

    // Opens a package (exact extension ".mkt") or the plain pair beside
    // `fileName`. Fails with "Неправильний формат файлу" (and what is wrong) and
    // changes nothing when the pair is incomplete or a member is unreadable.
    // A package is unpacked into TempDir; with `inMemory` a package TempDir
    // cannot take (a full disk) is read from memory instead.
    bool OpenLayoutFile(const QString &fileName, bool bSwitchSlider, QString *error = nullptr,
                        bool inMemory = false);
    // Writes the layout in use as a package; the extension becomes ".mkt".
    // Returns the name written, empty on failure (the old file stays).
    QString SaveLayoutPackage(const QString &fileName, QString *error = nullptr);

    // "Зберегти макет як...", with the name the user chose.
    bool SaveLayoutAs(const QString &chosenName, QString *error = nullptr);
    // "Зберегти зміни макету": kNeedsName while the default layout is in use
    // (the window then asks for a name and calls SaveLayoutAs).
    enum TSaveOutcome { kSaved, kNeedsName, kSaveFailed };
    TSaveOutcome SaveBlankSettings(QString *error = nullptr);
    // "Відкрити макет..." with the file the user chose. `message` gets the
    // text of the error box.
    enum TOpenOutcome { kOpened, kUnsupported, kBadFormat };
    TOpenOutcome OpenBlank(const QString &fileName, QString *message = nullptr);
    // Restores the default layout after the user confirmed; read from memory
    // when the user folder cannot take it.
    bool RestoreDefaultBlank(QString *error = nullptr);

    // Switches the parts mode of the lines; when the default layout of the
    // new mode is the one in use, the title names the default again.
    void SetPartsMode(bool b3Parts);
    // Message 3044: the parts mode of a structure just read.
    void PartsCountChanged(bool threeParts, bool switchSlider);
    // The user moved the parts slider: opens the default of that mode.
    bool PartsSliderChanged(bool threeParts, QString *error = nullptr);
    // The pop-up item "Показувати слова \"Реєстраційний номер\"".
    void ShowRegNumWordsClick();

    // Model state the window shows.
    const QString &WindowTitle() const { return FWindowTitle; }
    bool Modified() const { return FModified; } // "Зберегти зміни макету" enabled
    void SetModified(bool value);
    bool RestoreDefaultEnabled() const { return FRestoreDefaultEnabled; }
    void SetRestoreDefaultEnabled(bool value);
    bool PartsSlider() const { return FPartsSlider; }
    // Whether a whole layout (line positions and structure) has been read
    // since the start. Without one every field would print at one default
    // spot: nothing is printed or saved to PDF.
    bool Loaded() const { return FLoaded; }
    bool ShowRegNumWordsChecked() const { return FStructure.Options.bShowRegNumWords; }

    // The caption of the structure dialog and whether its button restoring
    // the default is enabled: both name the layout file in use.
    QString StructureCaption() const;
    bool StructureRestoreEnabled() const;

    static QString LayoutTitle(const QString &name);
    static QString DefaultLayoutName();

signals:
    // The title, the modified state, the restore command or the slider changed.
    void StateChanged();
    // Redraw the preview (after a layout was read, a mode switch, message 3041).
    void RedrawPreviewRequested();

private:
    void SetTitle(const QString &name);
    void SetLoaded(bool value);
    bool SamePath(const QString &a, const QString &b) const;

    TAppState &FState;
    TLineSet &FLines;
    TStructureModel &FStructure;
    QString FWindowTitle;
    bool FModified = false;
    bool FRestoreDefaultEnabled = false;
    bool FPartsSlider = true;
    bool FLoaded = false;
};

} // namespace blanker
