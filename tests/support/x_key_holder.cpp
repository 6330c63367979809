// Another X client that holds function keys, as a desktop's own shortcut
// daemon or a second recorder would: x_key_holder F8 [F9 ...] grabs each key
// on the root window without modifiers, prints "held F8" (or "refused F8")
// per key, and keeps them until it is ended. Written on plain xcb, apart
// from the program's own code.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

int main(int argc, char **argv)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "x_key_holder: no display\n");
        return 2;
    }
    const xcb_setup_t *setup = xcb_get_setup(connection);
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const int codes = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, codes), nullptr);
    if (!mapping)
        return 2;
    const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
    const int count = xcb_get_keyboard_mapping_keysyms_length(mapping);

    for (int arg = 1; arg < argc; ++arg) {
        const char *name = argv[arg];
        if (name[0] != 'F')
            return 2;
        const xcb_keysym_t keysym = 0xffbe + std::atoi(name + 1) - 1;
        xcb_keycode_t code = 0;
        for (int i = 0; i < count && !code; ++i) {
            if (keysyms[i] == keysym)
                code = xcb_keycode_t(setup->min_keycode + i / mapping->keysyms_per_keycode);
        }
        xcb_generic_error_t *error =
            code ? xcb_request_check(connection,
                                     xcb_grab_key_checked(connection, 0, root, 0, code, XCB_GRAB_MODE_ASYNC,
                                                          XCB_GRAB_MODE_ASYNC))
                 : nullptr;
        std::printf("%s %s\n", code && !error ? "held" : "refused", name);
        std::free(error);
    }
    std::fflush(stdout);
    std::free(mapping);

    // Until ended: the grabs last as long as the connection.
    for (;;)
        pause();
}
