#include "GlobalHotkeys.h"

#include <QDebug>
#include <QHash>
#include <QSet>
#include <QTimer>

#if defined(QUELLIN_HOTKEYS_XCB)
#include <QSocketNotifier>

#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#elif defined(Q_OS_WIN)
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <qt_windows.h>

// Windows 7 and later; older headers lack the name.
#ifndef MOD_NOREPEAT
#define MOD_NOREPEAT 0x4000
#endif
#endif

namespace {
bool isFunctionKey(int key)
{
    return key >= Qt::Key_F1 && key <= Qt::Key_F24;
}

// 0 for F1, 1 for F2 and so on.
int functionIndex(int key)
{
    return key - Qt::Key_F1;
}
} // namespace

#if defined(QUELLIN_HOTKEYS_XCB)

// X11: a connection of its own to the display, so that the grabs, their
// errors and the grabbed key presses never mix with the toolkit's traffic.
// Everything is asynchronous: requests go out, and the answers are read
// when the connection's socket has data.
//
// A grab is three steps: ask for the keyboard and modifier mapping (which
// keycode is F7, which modifier NumLock is); send the grabs, one per key and
// modifier combination, followed by a request with a reply; when that reply
// arrives, every grab's error has arrived before it (the server answers in
// order), so the outcome is known.
class GlobalHotkeys::Backend
{
public:
    explicit Backend(GlobalHotkeys *owner) : q(owner) {}
    ~Backend() { release(); }

    void grab(const QList<int> &keys)
    {
        release();
        wanted.clear();
        for (int key : keys) {
            if (!wanted.contains(key))
                wanted.append(key);
        }
        const int generationNow = generation;
        if (!connectToDisplay()) {
            QTimer::singleShot(0, q, [this, generationNow] {
                if (generation == generationNow)
                    emit q->unavailable();
            });
            return;
        }
        const xcb_setup_t *setup = xcb_get_setup(connection);
        minKeycode = setup->min_keycode;
        keyboardRequest = xcb_get_keyboard_mapping(connection, setup->min_keycode,
                                                   setup->max_keycode - setup->min_keycode + 1)
                              .sequence;
        modifierRequest = xcb_get_modifier_mapping(connection).sequence;
        stage = Mapping;
        xcb_flush(connection);
    }

    void release()
    {
        ++generation;
        if (!connection)
            return;
        // Closing the connection would free the grabs too; ungrabbing first
        // makes sure they are gone before anything the program does next.
        for (auto it = heldCodes.cbegin(); it != heldCodes.cend(); ++it)
            ungrab(it.key());
        xcb_flush(connection);
        notifier->setEnabled(false);
        notifier->deleteLater();
        notifier = nullptr;
        xcb_disconnect(connection);
        connection = nullptr;
        stage = Idle;
        heldCodes.clear();
        grabRequests.clear();
        refused.clear();
        down.clear();
        lastRelease.clear();
        keyboardMapping.reset();
        modifierMapping.reset();
        keyboardArrived = modifierArrived = false;
    }

    QList<int> grabbedKeys() const
    {
        QList<int> keys = stage == Holding ? heldCodes.values() : QList<int>();
        std::sort(keys.begin(), keys.end());
        return keys;
    }

private:
    enum Stage { Idle, Mapping, Confirming, Holding };
    struct FreeReply
    {
        void operator()(void *reply) const { std::free(reply); }
    };
    using Reply = std::unique_ptr<void, FreeReply>;

    bool connectToDisplay()
    {
        int screenNumber = 0;
        connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection)) {
            qDebug() << "hotkeys: no X display to take the keys from";
            xcb_disconnect(connection);
            connection = nullptr;
            return false;
        }
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && screens.rem; ++i)
            xcb_screen_next(&screens);
        root = screens.data->root;
        notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, q);
        QObject::connect(notifier, &QSocketNotifier::activated, q, [this] { readable(); });
        return true;
    }

    void readable()
    {
        // Reading events also reads the replies that came with them.
        handleEvents(xcb_poll_for_event);
        if (!connection)
            return;
        if (xcb_connection_has_error(connection)) {
            connectionLost();
            return;
        }
        if (stage == Mapping && mappingsArrived()) {
            sendGrabs();
        } else if (stage == Confirming && confirmed()) {
            handleEvents(xcb_poll_for_queued_event);
            finish();
        }
        if (connection)
            handleEvents(xcb_poll_for_queued_event);
    }

    void handleEvents(xcb_generic_event_t *(*next)(xcb_connection_t *))
    {
        while (connection) {
            xcb_generic_event_t *event = next(connection);
            if (!event)
                return;
            handleEvent(event);
            std::free(event);
        }
    }

    void handleEvent(const xcb_generic_event_t *event)
    {
        switch (event->response_type & ~0x80) {
        case 0: {
            const auto *error = reinterpret_cast<const xcb_generic_error_t *>(event);
            const auto request = grabRequests.constFind(error->full_sequence);
            if (request == grabRequests.cend()) {
                qDebug() << "hotkeys: X error" << error->error_code << "for request" << error->major_code;
                return;
            }
            // BadAccess: another client holds this key with these modifiers.
            refused.insert(request.value());
            return;
        }
        case XCB_KEY_PRESS: {
            const auto *press = reinterpret_cast<const xcb_key_press_event_t *>(event);
            const auto key = heldCodes.constFind(press->detail);
            if (key == heldCodes.cend() || stage != Holding)
                return;
            // A key held down repeats as a release and a press at the same
            // moment; only the first press counts.
            const bool repeat =
                down.contains(press->detail) || lastRelease.value(press->detail, 0) == press->time;
            down.insert(press->detail);
            if (!repeat)
                emit q->activated(key.value());
            return;
        }
        case XCB_KEY_RELEASE: {
            const auto *release = reinterpret_cast<const xcb_key_release_event_t *>(event);
            down.remove(release->detail);
            lastRelease.insert(release->detail, release->time);
            return;
        }
        default:
            return;
        }
    }

    bool mappingsArrived()
    {
        if (!keyboardArrived)
            keyboardArrived = pollReply(keyboardRequest, keyboardMapping);
        if (!modifierArrived)
            modifierArrived = pollReply(modifierRequest, modifierMapping);
        return keyboardArrived && modifierArrived;
    }

    bool pollReply(unsigned int request, Reply &reply)
    {
        void *answer = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (!xcb_poll_for_reply(connection, request, &answer, &error))
            return false;
        reply.reset(answer);
        std::free(error);
        return true;
    }

    // The first keycode that produces the keysym; 0 when none does.
    xcb_keycode_t keycodeOf(xcb_keysym_t keysym) const
    {
        const auto *mapping = static_cast<const xcb_get_keyboard_mapping_reply_t *>(keyboardMapping.get());
        if (!mapping || mapping->keysyms_per_keycode == 0)
            return 0;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);
        for (int i = 0; i < count; ++i) {
            if (keysyms[i] == keysym)
                return xcb_keycode_t(minKeycode + i / mapping->keysyms_per_keycode);
        }
        return 0;
    }

    // The modifier bit NumLock sets; Mod2 on nearly every keyboard, taken
    // from the modifier mapping where it says otherwise.
    uint16_t numLockMask() const
    {
        const auto *mapping = static_cast<const xcb_get_modifier_mapping_reply_t *>(modifierMapping.get());
        const xcb_keycode_t numLock = keycodeOf(0xff7f); // Num_Lock
        if (!mapping || !numLock)
            return XCB_MOD_MASK_2;
        const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping);
        for (int modifier = 0; modifier < 8; ++modifier) {
            for (int i = 0; i < mapping->keycodes_per_modifier; ++i) {
                if (codes[modifier * mapping->keycodes_per_modifier + i] == numLock)
                    return uint16_t(1u << modifier);
            }
        }
        return XCB_MOD_MASK_2;
    }

    void sendGrabs()
    {
        // NumLock and CapsLock are states, not held keys: the key must act
        // whichever of them is on.
        const uint16_t numLock = numLockMask();
        modifierSets = {0, XCB_MOD_MASK_LOCK, numLock, uint16_t(XCB_MOD_MASK_LOCK | numLock)};
        for (int key : qAsConst(wanted)) {
            // F1 is the keysym 0xffbe, the others follow it.
            const xcb_keycode_t code = isFunctionKey(key) ? keycodeOf(0xffbe + functionIndex(key)) : 0;
            if (!code || heldCodes.contains(code)) {
                refused.insert(key);
                continue;
            }
            heldCodes.insert(code, key);
            for (uint16_t modifiers : qAsConst(modifierSets)) {
                const xcb_void_cookie_t cookie = xcb_grab_key(connection, 0, root, modifiers, code,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
                grabRequests.insert(cookie.sequence, key);
            }
        }
        confirmRequest = xcb_get_input_focus(connection).sequence;
        stage = Confirming;
        xcb_flush(connection);
    }

    bool confirmed()
    {
        Reply reply;
        return pollReply(confirmRequest, reply);
    }

    void finish()
    {
        // A key refused with any of the modifier sets is given back whole:
        // it would act only now and then otherwise.
        QList<int> grabbed;
        for (auto it = heldCodes.begin(); it != heldCodes.end();) {
            if (refused.contains(it.value())) {
                ungrab(it.key());
                it = heldCodes.erase(it);
            } else {
                ++it;
            }
        }
        QList<int> refusedKeys;
        for (int key : qAsConst(wanted))
            (refused.contains(key) ? refusedKeys : grabbed).append(key);
        grabRequests.clear();
        stage = Holding;
        xcb_flush(connection);
        emit q->grabFinished(grabbed, refusedKeys);
    }

    void ungrab(xcb_keycode_t code)
    {
        for (uint16_t modifiers : qAsConst(modifierSets))
            xcb_ungrab_key(connection, code, root, modifiers);
    }

    void connectionLost()
    {
        qWarning() << "hotkeys: the connection to the X display was lost";
        heldCodes.clear();
        release();
        emit q->unavailable();
    }

    GlobalHotkeys *q;
    xcb_connection_t *connection = nullptr;
    QSocketNotifier *notifier = nullptr;
    xcb_window_t root = 0;
    xcb_keycode_t minKeycode = 0;
    Stage stage = Idle;
    int generation = 0;

    QList<int> wanted;
    unsigned int keyboardRequest = 0;
    unsigned int modifierRequest = 0;
    unsigned int confirmRequest = 0;
    bool keyboardArrived = false;
    bool modifierArrived = false;
    Reply keyboardMapping;
    Reply modifierMapping;
    QList<uint16_t> modifierSets;

    // Keycode → key, for the keys grabbed (or being grabbed).
    QHash<xcb_keycode_t, int> heldCodes;
    // Sequence number of each grab request → its key.
    QHash<uint32_t, int> grabRequests;
    QSet<int> refused;
    QSet<xcb_keycode_t> down;
    QHash<xcb_keycode_t, xcb_timestamp_t> lastRelease;
};

#elif defined(Q_OS_WIN)

// Windows: hot keys of the thread (no window), whose WM_HOTKEY messages are
// picked out of the thread's message queue before Qt dispatches them.
class GlobalHotkeys::Backend : public QAbstractNativeEventFilter
{
public:
    explicit Backend(GlobalHotkeys *owner) : q(owner)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~Backend() override
    {
        release();
        if (QCoreApplication *app = QCoreApplication::instance())
            app->removeNativeEventFilter(this);
    }

    void grab(const QList<int> &keys)
    {
        release();
        QList<int> grabbed;
        QList<int> refused;
        for (int key : keys) {
            // Application hot key ids lie below 0xC000.
            nextId = nextId % 0xBFFF + 1;
            // MOD_NOREPEAT: a key held down is reported once.
            if (isFunctionKey(key) &&
                RegisterHotKey(nullptr, nextId, MOD_NOREPEAT, VK_F1 + functionIndex(key))) {
                ids.insert(nextId, key);
                grabbed.append(key);
            } else {
                refused.append(key);
            }
        }
        const int generationNow = generation;
        QTimer::singleShot(0, q, [this, generationNow, grabbed, refused] {
            if (generation == generationNow)
                emit q->grabFinished(grabbed, refused);
        });
    }

    void release()
    {
        ++generation;
        for (auto it = ids.cbegin(); it != ids.cend(); ++it)
            UnregisterHotKey(nullptr, it.key());
        ids.clear();
    }

    QList<int> grabbedKeys() const { return ids.values(); }

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *) override
    {
        if (eventType != "windows_generic_MSG" && eventType != "windows_dispatcher_MSG")
            return false;
        const MSG *msg = static_cast<const MSG *>(message);
        if (msg->message != WM_HOTKEY || msg->hwnd)
            return false;
        const auto key = ids.constFind(int(msg->wParam));
        if (key == ids.cend())
            return false;
        emit q->activated(key.value());
        return true;
    }

private:
    GlobalHotkeys *q;
    QHash<int, int> ids;
    int nextId = 0;
    int generation = 0;
};

#else

// No desktop this program knows how to take keys from.
class GlobalHotkeys::Backend
{
public:
    explicit Backend(GlobalHotkeys *owner) : q(owner) {}

    void grab(const QList<int> &)
    {
        release();
        const int generationNow = generation;
        QTimer::singleShot(0, q, [this, generationNow] {
            if (generation == generationNow)
                emit q->unavailable();
        });
    }
    void release() { ++generation; }
    QList<int> grabbedKeys() const { return {}; }

private:
    GlobalHotkeys *q;
    int generation = 0;
};

#endif

GlobalHotkeys::GlobalHotkeys(QObject *parent) : QObject(parent), d(std::make_unique<Backend>(this)) {}

GlobalHotkeys::~GlobalHotkeys() = default;

void GlobalHotkeys::grab(const QList<int> &keys)
{
    d->grab(keys);
}

void GlobalHotkeys::release()
{
    d->release();
}

QList<int> GlobalHotkeys::grabbedKeys() const
{
    return d->grabbedKeys();
}
