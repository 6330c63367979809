#pragma once

#include <QList>
#include <QObject>

#include <memory>

// Keys that act while another program has the keyboard. They are taken from
// the whole desktop: a passive key grab on the root window of the X display
// named by DISPLAY (with and without NumLock and CapsLock), a hot key
// registered with Windows. While a key is held here, its presses come to
// this object alone, also when one of the program's own windows has the
// focus; a key held down is reported once, not at every repeat.
//
// Keys are Qt::Key values of the function keys F1 to F24; other keys are
// refused.
class GlobalHotkeys : public QObject
{
    Q_OBJECT

public:
    explicit GlobalHotkeys(QObject *parent = nullptr);
    // Gives back every key held.
    ~GlobalHotkeys() override;

    // Takes the keys, giving back those taken before. The outcome comes as
    // grabFinished (or unavailable), always after this returns; the window's
    // thread does not wait for the desktop's answer.
    void grab(const QList<int> &keys);
    // Gives back every key at once; a grab still on its way is dropped
    // without grabFinished.
    void release();
    // The keys held now.
    QList<int> grabbedKeys() const;

signals:
    void activated(int key);
    // grabbed: the keys that act now; refused: the keys another program
    // holds, or that the keyboard does not have.
    void grabFinished(const QList<int> &grabbed, const QList<int> &refused);
    // There is no desktop to take keys from (no X display, a platform
    // without system-wide keys); nothing was taken.
    void unavailable();

private:
    class Backend;
    std::unique_ptr<Backend> d;
};
