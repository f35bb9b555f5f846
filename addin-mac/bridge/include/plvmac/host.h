/* The host's table of window, layer, cursor and event functions. On the Mac
 * the library reaches these through AppKit inside PowerPoint; the Linux
 * layer finds this table in its host process by the symbol
 * "plvmac_host_table", as the Mac library finds AppKit, so a simulated
 * PowerPoint can stand in for the real one. Every entry may be null. */
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum plvmac_event_type {
  PLVMAC_LEFT_DOWN = 1,
  PLVMAC_LEFT_UP = 2,
  PLVMAC_RIGHT_DOWN = 3,
  PLVMAC_RIGHT_UP = 4,
  PLVMAC_MOUSE_MOVED = 5,
  PLVMAC_LEFT_DRAGGED = 6,
  PLVMAC_KEY_DOWN = 10,
  PLVMAC_FLAGS_CHANGED = 12,
  PLVMAC_SCROLL_WHEEL = 22,
  PLVMAC_MAGNIFY = 30,
  PLVMAC_END_GESTURE = 20,
  /* A kit panel's own input: the pointer left its view, the standard cancel
   * action reached the view, assistive technology pressed one of its
   * accessibility elements. */
  PLVMAC_MOUSE_EXITED = 9,
  PLVMAC_KIT_CANCEL = 100,
  PLVMAC_KIT_PRESS = 101
};

enum plvmac_modifier {
  PLVMAC_SHIFT = 1u << 17,
  PLVMAC_CONTROL = 1u << 18,
  PLVMAC_OPTION = 1u << 19,
  PLVMAC_COMMAND = 1u << 20
};

/* One input event as the local event monitor sees it. */
typedef struct plvmac_event {
  int type;
  int window;    /* the window's number; 0 for none */
  double x, y;   /* location in that window, points, origin bottom-left */
  unsigned mods; /* plvmac_modifier bits */
  int clicks;
  int key; /* virtual key code of a key event */
  double time_ms;
} plvmac_event;

typedef struct plvmac_host {
  /* The number of the front document window; 0 when there is none. */
  int (*document_window)(void);
  /* The slide view's frame in window coordinates (x, y, width, height);
   * 0 when the window has no slide view. */
  int (*slide_view)(double frame[4]);
  /* The sublayers at the depth where the slide layer lies: their bounds in
   * window coordinates (x, y, width, height each) and hidden flags; the
   * count, at most `max`. */
  int (*slide_layers)(double* rects, int* hidden, int max);
  /* The backing scale factor of the document window. */
  double (*backing_scale)(void);
  int (*left_button_down)(void);
  /* The pointer's location in the document window. */
  void (*pointer)(double xy[2]);
  /* The overlay's picture: premultiplied ARGB words, rows top to bottom. */
  void (*overlay_display)(const uint32_t* pixels, int width, int height);
  /* The cursor over the document window: a name of the helper's cursor
   * lines, or null to give PowerPoint its own cursors back. */
  void (*set_cursor)(const char* name);
  /* A tooltip at a point of the document window; null text hides it. */
  void (*show_tip)(const char* text, double x, double y);
  /* The local event monitor: the handler returns 1 to let the event go on
   * to PowerPoint, 0 to swallow it. Null removes it. */
  void (*install_monitor)(int (*handler)(const plvmac_event*));
  /* Window move, resize, zoom and backing notifications, by name. For
   * "NSMenuDidSendActionNotification" the name is followed by the menu
   * item's title, key equivalent and modifier mask, each after a TAB. Null
   * removes it. */
  void (*observe)(void (*changed)(const char* notification));
  /* A native menu popped up at a point of the document window, until the
   * user chooses or dismisses it. `items` holds one line per item: kind
   * ("item", "separator" or "header"), enabled and on ("1" or "0"), tag and
   * title, separated by TAB. Answers the chosen item's tag, -1 for none. */
  long (*popup_menu)(const char* items, double x, double y);
  /* Whether the system asks for more contrast (1) or not (0). When it does,
   * fills five colours in PowerPoint's appearance, each as sRGB red, green,
   * blue and alpha from 0 to 1: window background, label, selected content
   * background, alternate selected control text, disabled control text. A
   * colour that has no sRGB form has a negative red. */
  int (*contrast_colours)(double rgba[20]);
  /* Asks PowerPoint to run a macro of the add-in's VBA project, as the
   * Apple event of class 'sPPT' and id 'rVbM' does on the Mac. `wait` 1
   * waits for the macro to end, at most `timeout_ms`; 0 only sends. The
   * result is 0 when the request was taken, otherwise an error code. */
  long (*run_macro)(const char* name, int wait, double timeout_ms);
  /* The application's main menu, every item in the order a depth-first
   * search meets it (an item before the items of its submenu): one line
   * per item, its title, its key equivalent and its modifier mask, TAB
   * between. Answers the number of bytes written, at most `cap` - 1, and
   * NUL-terminates. */
  unsigned long (*main_menu)(char* out, unsigned long cap);
  /* Performs the action of the main menu's item at that index of the
   * list `main_menu` gives, through its menu; 1 when it ran. */
  int (*perform_menu_item)(int index);
  /* The accessibility element at a point of the document window and its
   * parent and grandparent: one line each, the element's accessibility
   * label (its title when the label is empty), innermost first. Answers the
   * number of bytes written, at most `cap` - 1, and NUL-terminates. */
  unsigned long (*accessibility_labels)(double x, double y, char* out, unsigned long cap);
  /* The number of the application's key window; 0 when none is key. */
  int (*key_window)(void);
  /* The web chart picker's view: a web view that keeps nothing of the page
   * on disk, in a floating panel of `width` x `height` points titled
   * `title`, hidden until shown; 1 when it was made. The host asks `serve`
   * for every file of the "plvpicker" scheme (`task` is the host's own
   * handle, answered once through `web_answer`), and hands `message` each
   * message the page posts to the handler "plv": the protocol of the
   * sending frame's origin and the body as compact JSON text (null when the
   * body has no JSON form). */
  int (*web_create)(double width, double height, const char* title,
                    void (*serve)(long task, const char* url),
                    void (*message)(const char* protocol, const char* json));
  void (*web_load)(const char* url);
  /* Runs a script in the page; `done`, when not null, gets later the
   * result's text form (null when the script gave nothing) or the error's
   * description. */
  void (*web_eval)(const char* script, void (*done)(const char* result, const char* error));
  /* The answer to a file request of `serve`: the status, and for 200 the
   * content type and the body's bytes. */
  void (*web_answer)(long task, int status, const char* content_type, const char* body,
                     unsigned long length);
  /* Puts the panel at that frame (screen points, origin bottom-left) and
   * brings it to the front as key window with the view first responder. */
  void (*web_show)(const double frame[4]);
  /* Orders the panel out and gives the document window the keys back. */
  void (*web_hide)(void);
  int (*web_visible)(void);
  /* Drags the panel with the event being handled when that is a left press
   * or drag; nothing otherwise. */
  void (*web_drag)(void);
  /* The frame of the bound document window, else of the main window, in
   * screen points; 0 when there is neither. */
  int (*window_frame)(double frame[4]);
  /* The visible frame of that window's screen, else of the main screen. */
  int (*visible_frame)(double frame[4]);
  /* Opens a URL in the user's default browser; 1 when it was handed over. */
  int (*open_url)(const char* url);
  /* A text prompt panel as the library laid it out: titled, closable,
   * floating and shown over full-screen windows too. `frame` is its content
   * rectangle in screen points (origin bottom-left); `label` (zero width
   * without a prompt), `field`, `ok` and `cancel` are x, y, width, height in
   * the panel's own points. The host shows it as key window with the
   * keyboard in the field, and later answers once on the main thread:
   * `answer(id, 1, text)` for OK or Return, `answer(id, 0, null)` for
   * Cancel, Escape or the close box. 1 when it is shown. */
  int (*ask_text)(long id, const char* title, const char* prompt, const char* text,
                  const double frame[4], const double label[4], const double field[4],
                  const double ok[4], const double cancel[4],
                  void (*answer)(long id, int accepted, const char* text));
  /* Orders a prompt out without an answer. */
  void (*ask_close)(long id);
  /* The system colour panel, brought to the front as key window without
   * its opacity control, showing `start` (sRGB red, green and blue from 0
   * to 1; null: the panel's own colour). When the user closes it the host
   * calls `closed` once on the main thread: 1 when the colour was changed
   * while the panel was open, and the panel's colour in sRGB (null when it
   * has no sRGB form). 1 when it is shown. */
  int (*colour_panel)(const double start[3], void (*closed)(int changed, const double rgb[3]));
  /* Kit panels: borderless floating panels (hidden when PowerPoint is
   * inactive, kept when closed) whose pictures the library draws from the
   * helper's answers. `kit_create` makes one of `width` x `height` points
   * titled `title`, hidden, and answers its handle (above 0; 0 when the host
   * has no such panels). The host hands `input` the panel view's events:
   * moved, exited, left down and up, key down (key code and modifiers),
   * cancel, and an accessibility press (the element's index in `key`); the
   * position is in the view's points from its top-left corner. `input`
   * answers 1 when it took the event, 0 to leave it to the standard
   * handling. */
  int (*kit_create)(double width, double height, const char* title,
                    int (*input)(int panel, const plvmac_event* event));
  /* The panel's frame in screen points (origin bottom-left); setting it
   * does not redisplay. */
  int (*kit_frame)(int panel, double frame[4]);
  void (*kit_set_frame)(int panel, const double frame[4]);
  /* The visible frame of the panel's screen (else of the main screen). */
  int (*kit_screen_frame)(int panel, double frame[4]);
  /* To the front as key window with its view first responder. */
  void (*kit_show)(int panel);
  /* Ordered out; the document window becomes key again. */
  void (*kit_hide)(int panel);
  int (*kit_visible)(int panel);
  /* The view's picture: premultiplied ARGB words of the panel's device
   * pixels, rows top to bottom. */
  void (*kit_display)(int panel, const uint32_t* pixels, int width, int height);
  /* Drags the panel with the press being handled (the standard window drag). */
  void (*kit_drag)(int panel);
  /* The view's accessibility elements, one line each, TAB between the
   * fields: role ("button", "checkbox", "radio" or "text"), enabled ("1" or
   * "0"), value ("1", "0" or empty), the frame in screen points (x, y,
   * width, height, origin bottom-left), the label. `focus` is the focused
   * element's index, -1 for the view itself; `focus_changed` 1 posts the
   * focused-element notification. */
  void (*kit_nodes)(int panel, const char* lines, int focus, int focus_changed);
  /* Whether the system asks for reduced motion (1) or not (0). */
  int (*reduced_motion)(void);
} plvmac_host;

typedef const plvmac_host* (*plvmac_host_table_fn)(void);

#ifdef __cplusplus
}
#endif
