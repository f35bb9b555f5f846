// C exports of the bridge library, called by the add-in's VBA project.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

// The VBA's callback: operation code and one argument; the low 32 bits of the
// result are significant.
typedef long long (*plvmac_callback)(long long op, long long arg);

void plvmac_set_cb(plvmac_callback cb);
long long plvmac_attach(double slide_width);
long long plvmac_detach(void);
long long plvmac_enabled(long long n);
long long plvmac_wrote(long long ok);
long long plvmac_op_done(void);
long long plvmac_shift(double dx, double dy);
long long plvmac_selected(long long n);
// The VBA asks for the next undo step to be closed (after a change of its own).
long long plvmac_undo_step(void);
// Opens the selected chart's data sheet and hands it the keyboard.
long long plvmac_open_sheet(void);
// Relays the VBA's Excel link request in xl-req.txt; the answer goes to
// xl.txt and a chart write to write.txt (applied at once when `apply`).
long long plvmac_excel(long long apply);
// Switches the background watch of the selected linked chart on or off.
long long plvmac_xl_watch(long long on);
// The other add-in's charts: finds them in the saved copy tc-copy.pptx (the
// answer in tc.txt), converts the found one at that frame (its notes in
// tc.txt, its write in write.txt), asks the VBA to look again (operation 11,
// three times), shows the conversion button over a chart box, reports the
// last press on the slide, keeps whether such a chart is on the slide, and
// switches the offer.
long long plvmac_tc_find(long long slide, const char* ids);
long long plvmac_tc_convert(double left, double top, double width, double height);
long long plvmac_tc_watch(void);
long long plvmac_tc_button(double x, double y, double w, double h, double slide_height);
long long plvmac_tc_press(double* x, double* y);
long long plvmac_tc_slide(long long flag);
long long plvmac_tc_suggest(long long flag);
// Diagnostics: draws the ops text `iterations` times on a width × height
// bitmap; the median and 95th-percentile milliseconds go to the outs.
long long plvmac_bench_ops(const char* ops, long long iterations, long long width, long long height,
                           double* median, double* p95);
// Diagnostics for a test macro: the interactive paths without a mouse. Each
// sends what the interactive path sends for the selected chart and commits
// the chart write the same way; 1 on success, negative codes otherwise.
long long plvmac_test_menu(const char* arguments, long long item);
long long plvmac_test_press(const char* arguments, const char* button, long long value);
long long plvmac_test_press_text(const char* arguments, const char* button, const char* text);
long long plvmac_test_kit(const char* verb, const char* line);
long long plvmac_test_sheet(long long row, long long column, const char* text);
long long plvmac_test_text(const char* path, const char* text);
long long plvmac_test_set(const char* path, const char* value);
long long plvmac_test_wp(const char* script);
// The ribbon's new-chart and account exports.
long long plvmac_insert(double slide_width, double slide_height);
long long plvmac_insert_type(const char* type);
// Opens the web chart picker (1), or the natively drawn one once the web
// picker is off.
long long plvmac_insert_from(void);
long long plvmac_redraw(void);
long long plvmac_pane(long long flag);
long long plvmac_signed_in(void);
long long plvmac_sign_in(void);
long long plvmac_sign_in_code(void);
long long plvmac_insert_tip(void);
// The helper's Settings and Connect AI agents windows as kit panels: 1 when
// shown, -2 when the helper gave nothing to draw.
long long plvmac_settings(void);
long long plvmac_connect_ai(void);
// Linux platform layer: runs the blocks queued for the host's main queue.
long long plvmac_run_main_queue(void);

#ifdef __cplusplus
}
#endif
