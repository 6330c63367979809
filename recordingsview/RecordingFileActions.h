#pragma once

#include <QString>

class RecordingCatalogue;

// Play, rename and delete of a recording listed in the catalogue. Each acts on the
// file in the folder its entry names; an entry without a folder (written
// before folders were recorded) means the save folder that is current when
// the action runs.
//
// A name from the catalogue is trusted only as a plain file name: an empty
// name, "." or "..", or one holding "/", "\" or a NUL never reaches the file
// system. A delete removes only what a row can stand for, a recording: a
// regular ".mp3" file of that name in that folder, never a symbolic link,
// a device or a file of another kind that the catalogue happens to name.
//
// A delete moves the file to the desktop's trash where one can take it: the
// user's own trash for a file on the home's file system, the trash folder of
// the file's own file system otherwise (".Trash/<uid>" or ".Trash-<uid>" at
// its top, made when missing). Where none can (another file system whose top
// may not be written), the file is removed for good, and the prompt said so
// before (canTrash).
class RecordingFileActions
{
public:
    // What a rename did.
    struct RenameResult
    {
        enum Outcome {
            Renamed,   // the file has the new name, its entries too
            Unchanged, // the new name is the old one
            Refused,   // the name cannot be given: reason says why
            Failed,    // the file system refused: reason says why
        };
        Outcome outcome = Renamed;
        // The name the file has now (with ".mp3").
        QString fileName;
        int entriesRenamed = 0;
        QString reason;
    };

    // What a delete did. keptEntry is true only when the file exists and could
    // not be removed; reason then holds one line for the user, and so it does
    // for a file left alone because it is no recording.
    struct DeleteResult
    {
        enum Outcome {
            Deleted,       // the file was removed, its entries too
            AlreadyGone,   // no file of that name; its entries were removed
            UnsafeName,    // not a plain name: entries removed, no file touched
            NotARecording, // not a file a row stands for: entries removed, the file stays
            NotRemovable,  // the file stays, and so do its entries
        };
        Outcome outcome = Deleted;
        int entriesRemoved = 0;
        QString reason;
        // Deleted: the file went to the trash (else it was removed for good).
        bool trashed = false;

        bool keptEntry() const { return outcome == NotRemovable; }
    };

    // True when fileName is a plain file name that may be looked up in a folder.
    static bool isPlainFileName(const QString &fileName);
    // True when fileName is a plain name of the kind recordings have: ".mp3".
    static bool isRecordingFileName(const QString &fileName);

    // saveFolder (with or without a trailing separator) joined with fileName.
    static QString recordingPath(const QString &saveFolder, const QString &fileName);

    // Opens the recording fileName in folder with the desktop's associated
    // program. When there is nothing of that name in the folder, or the name
    // is not a plain one, writes "file not exist" to "errOut.txt" and returns
    // false; so it does when no program opens it. reason, when given, then
    // receives one line for the user.
    static bool play(const QString &folder, const QString &fileName, QString *reason = nullptr);

    // The name a recording gets when the user types typed: blanks around it
    // go, and ".mp3" is added unless typed ends with it (in any case, which
    // becomes ".mp3"). Empty when typed holds no name.
    static QString recordingNameFor(const QString &typed);

    // Gives the recording fileName in folder (empty: currentSaveFolder) the
    // name typed (see recordingNameFor), and its entries with it. Refused: an
    // empty name, one holding a separator or a control character, the name of
    // something already in the folder, or a file that is no recording or is
    // gone. The file never replaces another.
    static RenameResult renameRecording(RecordingCatalogue &catalogue, const QString &currentSaveFolder,
                                        const QString &fileName, const QString &folder, const QString &typed);

    // Whether a delete of the file at path would move it to a trash.
    static bool canTrash(const QString &path);

    // Removes the recording fileName in folder from disk and the entries of
    // that file from the catalogue (which writes its file); an entry of the
    // same name in another folder is another recording and stays. Entries
    // without a folder count as in currentSaveFolder; an empty folder means
    // currentSaveFolder too. The file is removed directly, never through a
    // shell. A file that exists but cannot be removed keeps its entries; one
    // that is no recording (see above) stays and loses its entries.
    // The file goes to the trash where canTrash() holds; elsewhere it is
    // removed for good only when removeForGood says the user agreed to that,
    // else it stays. A move to the trash that fails keeps the file.
    static DeleteResult deleteRecording(RecordingCatalogue &catalogue, const QString &currentSaveFolder,
                                        const QString &fileName, const QString &folder = QString(),
                                        bool removeForGood = false);
};
