// What plan mode computes (document read, layout, scene, plan, shape lines
// and the scene's text) for sample charts widened to many categories or many
// series, with the recorded measurements: each 10x step of input should cost
// at most about 10x time. Nothing is written to disk, so the file system of a
// shared machine does not enter the figures. (The document bounds refuse
// longer charts than 10,000 categories, 20,000 for a line, before any
// layout.)
//
// The clustered bar's plan on one core (taskset to one CPU, so the
// placement's crew has no helper) is the one that grows past that: aim,
// each 10x step from 100 categories at most 12x, and 10,000 categories
// within 250 ms. Measured three times by turns with the build before its
// crowded picks counted collisions four at a time, under a load of 24:
// 0.34 to 0.54 / 1.75 to 1.98 / 16.1 to 19.9 / 430 to 454 ms at 10 / 100 /
// 1,000 / 10,000 categories, against 479 to 626 ms at 10,000 before; still
// some 23 to 28x from 1,000 to 10,000, far from the aim. At 10,000 categories
// some 20,000 totals share about 650 px, and every pick's candidates sum
// their overlaps with the hundreds of totals and bars near them (the
// density with thousands), so the work grows with the categories times the
// crowd. Measured again on one core under a load of 8 to 15: 0.28 to 0.38 /
// 1.09 to 1.26 / 13.1 to 15.1 / 330 to 411 ms, still some 25 to 27x from
// 1,000 to 10,000. Counted under callgrind, the placement call runs some 42
// times the instructions of 1,000 categories (4,330 M against 103 M), and
// each crowded pick's candidate meets some 1,700 gathered totals in its
// columns and collides with some 750 of them, against 16 and 7 at 1,000: the
// totals no longer spread upwards, so a pick costs ten times more as well as
// there being ten times the picks.
//
// After a vertical stack's candidates counted their collisions eight side by
// side, the tied ones summed only their positive overlaps, the bar sums took
// eight states in one 512-bit register and each stack found its bars' window
// once: medians of fifteen runs (five each in three turns with the build
// before, one core, load 9 to 12) 0.379 / 1.38 / 17.8 / 403 ms at 10 / 100 /
// 1,000 / 10,000 categories (ranges 0.36 to 0.45 / 1.33 to 1.61 / 16.8 to 21.1
// / 397 to 529 ms), against 0.403 / 1.42 / 18.6 / 437 ms (421 to 575 at 10,000)
// before: some 13x from 100 to 1,000 and 23x from 1,000 to 10,000, still short
// of the aim. Under callgrind (AVX2 routes) the placement at 10,000 categories
// runs some 4,110 M instructions against 4,330 M (104 M against 103 M at
// 1,000). What grows past 10x is the crowd each label meets, which grows with
// the categories in a plot of fixed width: every pick gathers some 1,700 placed
// totals from the grid and counts its candidates against them, its tied
// candidates sum their overlaps in label order, its candidates sum their
// overlaps with hundreds of bars in order, and the density sums every anchor
// within 120 px, thousands a label. Each is exact only as an ordered sum or a
// count over the whole crowd, so meeting the aim takes structures whose work
// per pick does not grow with the crowd (collisions counted from sorted edges
// kept as labels move; densities decided by bounded sums where the 0.01
// threshold allows), not faster passes over it.
//
// After each pair's density term was worked out once for both labels (a
// group of eight neighbours against each later group, in tiles) instead of
// once by each: medians of fifteen runs (five each in three turns with the
// build before, one core, load 2 to 2.4) 0.326 / 1.15 / 14.6 / 333 ms at 10 /
// 100 / 1,000 / 10,000 categories (ranges 0.32 to 0.37 / 1.13 to 1.17 / 14.4
// to 16.4 / 321 to 352 ms), against 0.327 / 1.21 / 15.7 / 371 ms (353 to 386
// at 10,000) before, the density step some 22 ms of the plan at 10,000
// categories by perf's share, against 46 (0.24 against 0.42 at 1,000), and
// still some 23x from 1,000 to 10,000.
//
// On a processor without AVX-512 (core 11, load 3 to 7), after a group's
// tiles with the full later groups within reach went in one call, its sums
// kept in a register from tile to tile and the last group within reach
// found by a halving search, and the four-lane term took the larger of
// 1 - distance / 120 and +0 instead of a test and a mask: under callgrind
// the plan at 10,000 categories on one core runs 3,979 M instructions
// against 4,445 M, the density step 335 M against 800 M (the call, route
// checks and bounds of each tile had cost as much as the tile's own 409 M),
// and 272.7 M against 277.3 M at 1,000; by perf's share the density is some
// 11 % of the plan at 10,000 categories against 16 %. Medians of three
// turns of five, by turns with the build before: 1.93 / 20.8 / 448 ms at
// 100 / 1,000 / 10,000 categories (ranges 1.91 to 2.58 / 20.5 to 23.8 / 442
// to 504 ms) against 1.91 / 20.8 / 543 ms (467 to 652 at 10,000); paired
// over ten more turns at 10,000 categories 499 against 524 ms, median
// ratio 0.95 (the machine drifting 0.74 to 1.16 from turn to turn).
//
// Measured and dropped: passing over the roots of pairs 120 px or more
// apart. At 10,000 categories 46 % of the pairs in reach along the axis lie
// out of reach, but spread evenly: a whole tile is out in 3.7 % of tiles and
// a row of four in 27 % (25 % at every distance along up to 90 px), so a
// branch on each row is mispredicted about as often as it saves a root. On
// the tiles alone (the plan's 20,000 anchors, one core) the rows passed over
// took 56.9 ms against 56.6, a test of the whole tile first 79 to 100 ms,
// and packing the pairs in reach, by rows or by lanes, into full registers
// for their roots and back 83 to 89 ms: the packing cost more than the
// roots it saved. The tiles are bound by the root's throughput, some 2.8 ns
// a 256-bit root here, 16.2 M roots at 10,000 categories (some 46 ms of the
// tiles' 57).
//
// After a vertical stack's home and ring candidates, which depend on the
// label alone, were scored once before the attempts and each pick scored
// only its own candidates around its current state: medians of fifteen runs
// (five each in three turns with the build before, one core, load 2.9 to
// 4.0) 0.303 / 1.07 / 13.0 / 297 ms at 10 / 100 / 1,000 / 10,000 categories
// (ranges 0.285 to 0.311 / 0.995 to 1.09 / 12.4 to 13.5 / 281 to 302 ms),
// against 0.310 / 1.12 / 13.8 / 310 ms (297 to 318 at 10,000) before; still
// some 23x from 1,000 to 10,000. Under callgrind (AVX2 routes) the scoring
// of the candidates at 10,000 categories (the picks' and the parts made
// before the attempts) runs some 753 M instructions against 988 M, its
// ordered bar sums 471 M against 689 M, and the whole run 5,570 M against
// 5,791 M (38 M against 46 M at 1,000). By perf's share the step is some
// 66 ms of the plan at 10,000 categories against 71 (2.4 against 2.7 at
// 1,000): part of what the parts save goes on reading each pick's part,
// cold, from some 13 MB of them taken in placement order, and the
// refinement's own candidates still sum their bars afresh, the window's
// bars listed once more for each such pick.
//
// After each pick gathered the placed labels near its candidates from strips
// along x (the labels ordered once by their anchors' x, one stretch of each
// role and 48 px band of rows, each class knowing how far any of its boxes
// reached left and right of its key and up and down) instead of from the
// grid's cells, charts of 1,000 labels or more: medians of fifteen runs (one
// each in fifteen turns with the build before, one core, load 3.7 to 6.2)
// 0.311 / 1.14 / 13.7 / 298 ms at 10 / 100 / 1,000 / 10,000 categories
// (ranges 0.30 to 0.42 / 1.12 to 1.53 / 13.3 to 18.4 / 293 to 604 ms, the
// machine slowing by half at times), against 0.314 / 1.12 / 14.0 / 320 ms
// (309 to 641 at 10,000) before; paired turn by turn some 6 % faster at
// 10,000 categories and 2 % at 1,000, and still some 22x from 1,000 to
// 10,000. Under callgrind (AVX2 routes) the plan at 10,000 categories runs
// 4,279 M instructions against 4,606 M: the gathering some 450 M (the
// strips' search 228 M, the near lists filled from it 223 M) against some
// 800 M (the cells' search 591 M and the copy of what it found), and at
// 1,000 categories 219.6 M against 222.8 M. By perf's share (AVX-512) the
// gathering is some 9.4 % of the plan at 10,000 categories against 12.9 %,
// and 3.2 % against 6.4 % at 1,000. A single label's box (the refinement
// records, the attempts' totals) still asks the cells: the strips cost more
// for it (332 M against 301 M at 10,000).
//
// Measured and dropped: asking ahead for what preparing a pick reads first
// (its stack part's place, current state and label four picks ahead, the
// part's kept candidates two ahead), most of it in a refinement pass's
// order, which jumps about some 13 MB of parts. GCC removes a lone
// __builtin_prefetch in a branch that keeps nothing else (so the layout's
// own prefetch in the crew's pick loop compiles to nothing); kept beside an
// empty asm, the prefetches took prepare's and place_rows' perf share at
// 10,000 categories from 11.4 % to 9.9 % (8.5 % to 8.1 % at 1,000), yet
// the plan on one core was no faster: medians of fifteen runs (five each in
// three turns with the build before, core 12, load 3.9 to 6.4) 0.323 / 1.15
// / 14.6 / 304 ms at 10 / 100 / 1,000 / 10,000 categories (ranges 0.316 to
// 0.337 / 1.13 to 1.41 / 13.9 to 15.3 / 292 to 313 ms), against 0.317 / 1.15
// / 14.1 / 301 ms (292 to 318 at 10,000) before, for 1.8 M more instructions
// under callgrind (4,056 M against 4,054 M). The stall moved on to the next
// cold reads rather than going.
//
// After the runs in ordered parts (the scene's text, the shape lines, the
// plan's shapes and its merged outlines) offered no more helpers than the
// cores the caller may use leave beside it, so that on one core the caller
// writes every part itself instead of taking turns with its helpers (perf
// stat, three repetitions of the plan at 10,000 categories: 7 switches
// against 2,732): on one core (CPU 10), by turns with the build before,
// load 2 to 3, the scene's text alone takes 13.4 to 14.2 ms at 10,000
// categories against 14.4 to 15.4 (medians of three turns of five each),
// and 1.12 to 1.20 against 1.26 to 1.31 ms at 1,000; the shape lines alone
// 15.8 to 17.2 against 17.9 to 18.2 ms at 10,000. The whole plan gains less
// than the machine's noise: medians of ten runs (five each in two turns)
// 0.326 / 1.21 / 15.1 / 322 ms at 10 / 100 / 1,000 / 10,000 categories
// (ranges 0.317 to 0.341 / 1.12 to 1.26 / 14.0 to 16.3 / 304 to 343 ms),
// against 0.331 / 1.20 / 15.5 / 324 ms (310 to 328 at 10,000) before, the
// machine slower than in the runs above; a line of 20,000 categories, whose
// long paths are written in parts, 113 ms against 142 (one turn of three).
// Under callgrind the plan runs the same instructions (4,053 M against
// 4,055 M at 10,000 categories, 213.0 M against 213.2 M at 1,000): what
// goes is the switching, which it does not count. By perf's share (AVX-512)
// the plan outside the placement is some 21 % at 10,000 categories against
// 24 %, and 38 % against 40 % at 1,000. Writing a part's text straight into
// a block of its own, instead of through the writer's buffer, was measured
// and dropped: stores into fresh memory cost more than the copy they saved.
//
// Measured and dropped: the small repeated work of each stacked pick. (1) A
// pick read its stack part's kept candidates where the part keeps them, with
// their states and every distinct key stored there, instead of listing the
// part's states again and copying each kept candidate into its own list:
// 4,001 M instructions under callgrind at 10,000 categories against 4,054 M
// (208 M against 213 M at 1,000), but by perf's share (AVX-512, 10,000
// categories) the choice went from 4.2 % to 8.9 % as prepare went from 8.9 %
// to 5.5 %: the final list then pointed into records of 120 bytes lying far
// apart, which the choice reads again, cold. (2) A pick copied them again
// but made only the kept states, each from its place in the part (the part
// keeping 56 bytes a candidate as before): 4,053 M against 4,054 M, prepare,
// the stack's listing and positioning some 10.6 % of the plan against 11.2 %
// at 10,000 categories and 12.0 % against 11.7 % at 1,000; with the keys
// made afresh on the picks that need them rather than stored, 4,064 M. On
// one core (core 12, load 1.9 to 3.5, five runs each in three turns with
// the build before) the ladder read 0.325 / 1.16 / 15.0 / 312 ms at 10 /
// 100 / 1,000 / 10,000 categories (ranges 0.318 to 0.337 / 1.13 to 1.31 /
// 14.4 to 17.5 / 303 to 337 ms) against 0.318 / 1.18 / 15.4 / 310 ms (302 to
// 327 at 10,000), and the last form 309.5 against 318 ms (300 to 320 against
// 300 to 327): no step past the machine's noise. The cells' own moves are
// not where the plan's memmove goes: under callgrind at 10,000 categories
// the cells' inserts and removals move some 16 M instructions' worth (some
// 282,000 inserts and 22,000 removals; a label whose new range still covers
// a cell is already replaced in place), against some 59 M for the scene
// text's string appends.
//
// Measured and dropped, on a processor without AVX-512 (core 7, load 8 to
// 16, five runs each in turns with the build before): (1) the bar sums of
// the last four or fewer states of a list sharing their columns taken in
// one 256-bit register instead of eight lanes. Medians of five turns 1.81 /
// 19.8 / 499 ms at 100 / 1,000 / 10,000 categories (ranges 1.78 to 1.86 /
// 19.4 to 20.8 / 468 to 558 ms) against 1.81 / 20.1 / 482 ms (478 to 496 at
// 10,000); paired turn by turn over eight more turns at 10,000 categories
// 0.94 to 1.14 of the time before, median 1.02. Under callgrind the
// placement at 10,000 categories runs 3,288 M instructions against 3,309 M
// (the bar sums 155 M against 175 M), 212.8 M against 213.0 M the whole run
// at 1,000: each lane's sum waits on its own last addition, so the second
// register of four ran beside the first at little cost. (2) A vertical
// stack's parts made in the first attempt's placing order, so that the
// picks read them one after another: 1.84 / 21.0 / 507 ms (ranges 1.80 to
// 1.91 / 20.2 to 22.4 / 482 to 653 ms) against 1.86 / 20.4 / 489 ms (477 to
// 560 at 10,000), medians of six turns; under callgrind the same
// instructions (4,053 M at 10,000 categories) and last-level data misses
// (2.04 M), 0.9 % fewer first-level ones.
// After a crowded pick's hard neighbours across its columns were listed in
// the strips' own pass over them (their width, top and bottom), and its
// near labels put in label order with their interactions only where its
// choice sums their overlaps (some 17,400 of 40,000 gathers at 10,000
// categories, 2,500 of 3,900 at 1,000), instead of every gathering merged
// into label order, copied into the pick's lists and its hard ones listed
// again from there: under callgrind (AVX2 routes) the placement at 10,000
// categories runs 3,010 M instructions against 3,309 M (the gathering, the
// strips' pass with its listing, 214 M against the search's 228 M, the
// copy of what it found 223 M and the listing of the hard ones 138 M; the
// order and the copy still made for the picks that sum, 148 M), the whole
// plan 3,754 M against 4,053 M; at 1,000 categories 88.6 M against 91.6 M,
// at 100 the same 5.4 M.
// On one core (core 5, load 5 to 10, the machine's speed wandering by a
// third from run to run), twenty single runs by turns with the build before
// at each size: 10,000 categories 542 ms against 577 (paired, every turn
// faster, by 4.8 to 22 %, median 7.0 %), 1,000 categories 21.5 ms against
// 21.2 and 100 categories 1.91 against 2.02 ms (paired medians -0.4 % and
// -1.5 %, within the noise). Without 512-bit registers the listing first
// ran as a second pass over the places found, reading each box again: the
// gathering 279 M instructions against the four-lane search's own pass's
// 214 M, and some 2 % of the plan's time at 10,000 categories (paired).
//
// Measured and dropped: densities estimated with a bound, the placement
// order asking exact sums only where the bound leaves a comparison open.
// The order reads a density only through |b - a| > 0.01, and at 10,000
// categories few comparisons lie near that threshold: of the sort's
// 255,687 comparisons of 20,000 labels (18,847 of 2,000 at 1,000 categories)
// 46,480 have | |d| - 0.01 | below 0.01, 379 below 1e-3, 22 below 1e-4, 10
// below 1e-5 and none below 1e-6 (at 1,000 categories 2,984 / 142 / 79 /
// 76 / 0). So an estimate within 1e-7 of each sum would decide all but a
// handful, and the exact sums of those few labels cost nothing. But the
// estimate must cost less than the roots: with the root as the product of
// the squared distance and its reciprocal root (the 14-bit estimate and
// two Newton steps, some 2^-50 off, clamped so that no lane under- or
// overflows), the tiles ran no faster than the correctly rounded roots
// (AVX-512, core 14, load 4 to 6, five runs each in two turns with the
// build before: 267 and 269 ms against 261 and 263 at 10,000 categories,
// before any exact sum was asked for). One Newton step leaves some 1e-4 of
// error in a crowded sum, too coarse for the 22 to 379 comparisons then
// left open. Under callgrind at 10,000 categories the placement runs
// 2,367 M instructions: the measuring 526 M (the density's tiles 343 M,
// 9.2 M at 1,000: 37x), the picks' choice 809 M (the collision counts of
// eight candidates at a time 236 M against 2.4 M at 1,000, the strips'
// gathering some 214 M), the candidates' scores 534 M (their ordered bar
// sums 467 M, 358 M of them in the stacks' parts), and the mutual sweep of
// the records and totals 114 M. The plan on one core (core 14, load 5 to
// 9, three turns of five): 0.359 to 0.367 / 1.27 to 1.32 / 14.1 to 15.6 /
// 282 to 291 ms at 10 / 100 / 1,000 / 10,000 categories.
//
// What of the growth is the procedure's own. Counted at 1,000 and 10,000
// categories: a stack's pick counts its nine to thirteen candidates (the
// same at both sizes) against some 16 and 163 hard labels across its
// columns; the column sums of a pick's candidates take some 28 and 278
// bars each; and the labels, picks and candidates are ten times as many.
// So each of those steps costs some 100x, the crowd times the labels. Of
// them the density (every pair within 120 px, summed in its order), the
// bar sums of a candidate whose exact score decides (every bar it meets,
// in order), the tied candidates' label overlaps and the refinement
// records' sums (every overlapping label, in label order) are ordered
// float sums over the whole crowd that the reference's own definition
// asks for: only bounds that decide a comparison can pass over them. The
// collision counts and the gathering are integers and lists, whose cost
// is ours.
//
// After a stack's candidates counted their collisions from the gathered
// labels' tops and bottoms alone, sixteen candidates to a pass, two
// comparisons a label in place of a height, a width's product and its
// test (exact where every box lies on 0 or at least 2^-485 from it, which
// a layout tracks as it places boxes and a pick tests of its own; else the
// products as before): under callgrind (AVX2 routes) the counts at 10,000
// categories run 139 M instructions against 236 M, the placement 2,279 M
// against 2,367 M, and 82.56 M against 82.57 M at 1,000. By perf's share
// (AVX-512) the counts are 2.1 % of the plan at 10,000 categories against
// 4.5 %. On one core (core 14, load 11 to 14, the machine's speed
// wandering by a quarter from turn to turn), three turns of five by turns
// with the build before: 0.287 to 0.346 / 0.986 to 1.25 / 11.6 to 13.1 /
// 223 to 304 ms at 10 / 100 / 1,000 / 10,000 categories, against 0.287 to
// 0.328 / 1.10 to 1.16 / 11.0 to 12.5 / 224 to 280 ms; paired over ten
// more turns at 10,000 categories, median ratio 0.99 (0.97 to 1.07): less
// than the machine's noise, and still some 20x from 1,000 to 10,000.
//
// Measured and dropped: (1) a tied candidate's positive overlaps listed
// eight at a time in 512-bit registers, packed to the front and stored
// whole. By perf's share at 10,000 categories the listing went from 3.45 %
// to 0.97 %, but the ordered sums it feeds then showed 1.49 % of their
// own, each addition waiting on the one before: 8.1 % of the plan for the
// choice and its sums against 8.6 %, and paired turns no faster. (2) A
// pick's column bar sums passing over the candidates that no listed bar
// reaches (their sum is +0): some 7 % of the candidates (13,301 of
// 195,088 at 10,000 categories), and never a whole group of eight fewer
// (31,377 groups either way), so it was not built.
//
// After a crowded chart's vertical stacks, on a crew of one, counted every
// candidate's collisions before scoring any and summed the bars only of
// those tied on the fewest (and of the one taken, whose score the layout
// keeps), keeping the scores of each label's home and rings for its later
// picks, instead of scoring every candidate first and sharing each label's
// part: counted at 10,000 categories, each of the 40,000 crowded picks has
// some 10.1 final candidates, 1.56 of them tied on the fewest collisions,
// one alone in 58 % of the picks, and the quota (16 for a total) never
// leaves one out. Under callgrind (AVX2 routes) the placement at 10,000
// categories runs 2,106 M instructions against 2,279 M (the segment sums
// 385 M against 467 M, in some 39,000 sums, nearly one a pick: each lists
// its column afresh), 72.1 M against 82.5 M at 1,000 categories, and at 100
// the same path (5.39 M against 5.34 M). Without the kept scores it ran
// 2,190 M at 10,000 categories (the sums 517 M: the winners' own columns
// cost what the shared parts had). Taken on every chart it cost 41 % more
// instructions at 10 categories and 30 % more at 100, where most
// candidates are free of collisions and tie, so it starts at 1,000
// labels. On one core (core 14, load 8 to 17, six turns of five by turns
// with the build before): medians 0.330 to 0.393 / 1.16 to 1.32 / 12.1 to
// 14.6 / 246 to 296 ms at 10 / 100 / 1,000 / 10,000 categories against
// 0.355 to 0.404 / 1.25 to 1.39 / 12.3 to 15.4 / 244 to 291 ms; paired
// turn by turn, median ratios 0.93 at 1,000 categories (0.84 to 1.12) and
// 0.95 at 10,000 (0.87 to 1.13), the machine's load too high for the clock
// to tell more than the counts. By
// perf's share (AVX-512) the bar sums' listing and products are 5.9 % of
// the plan at 10,000 categories against 8.3 %. Still some 20x from 1,000
// to 10,000: the density's tiles (7 % by perf's share), the gathering and
// counting of the crowd, and one column sum a pick are left, each growing
// with the crowd. Of the 46,600 states those sums take at 10,000
// categories, 38,700 are home or ring candidates scored the first time a
// pick ties on them, some 3.9 a label over its four picks; the
// rest are states around a current one. Measured and dropped: scoring all
// of a label's home and rings not yet scored whenever one of them ties,
// one listing of the column for all: 2,161 M instructions against 2,106 M
// at 10,000 categories and 80.4 M against 72.1 M at 1,000, the second
// register of products costing more than the listings saved. What is left
// is one ordered sum for the candidate taken (whose score the refinement's
// records and the attempt's total read), its additions one after another
// over the bars its box meets.
//
// After (1) a stack's pick that leaves one candidate alone with the fewest
// collisions took it unscored, its score made only where the refinement's
// sort reaches the costs of records tied on every other field or for the
// attempt's total (the initial layout's lone winners are mostly placed
// again before either reads them), (2) the tied candidates summed their
// label overlaps over only the gathered labels the union of their boxes
// meets (the gathering spans every ring) instead of every gathered label
// put in label order, and (3) the measuring found a crowded label's segment
// box from spans of 2^k segment blocks enclosed once (two lookups) instead
// of enclosing the sixty or so blocks of its reach one by one: under
// callgrind (AVX2 routes) the placement at 10,000 categories runs 1,864 M
// instructions against 2,106 M ((1) 2,049 M, the segment sums 328 M against
// 385 M; (2) 1,995 M; (3) 1,864 M), and 71.1 M against 72.1 M at 1,000
// categories ((2) alone cost 0.2 M there). On one core (core 14, load 15
// to 20, three turns of five by turns with the build before): medians
// 0.349 to 0.430 / 1.38 to 1.53 / 13.6 to 15.8 / 253 to 303 ms at 10 / 100 /
// 1,000 / 10,000 categories against 0.366 to 0.387 / 1.31 to 1.42 / 14.2 to
// 16.0 / 271 to 319 ms; paired turn by turn at 10,000 categories 0.88, 0.93
// and 0.95 of the time before. Still some 19x from 1,000 to 10,000. What
// is left of the growth, by callgrind's count at 10,000 categories: the
// density's tiles some 343 M (each root once for both labels of a pair;
// bounded estimates were measured and dropped above), the segment sums'
// listings and products some 250 M (the tied candidates', and some 136 M
// of scores of lone winners made for the attempts' totals, which two
// attempts compare), the gathering from the strips some 180 M and the
// collision counts from edges some 117 M.
//
// The attempts' totals were not compared at these sizes: the clustered
// bar's totals take one attempt, and the choice reads a lone attempt's
// total only as below +inf (a NaN or +inf total leaves every label at its
// start). Counted at 10,000 categories, 10,666 of the 20,000 placed labels
// were still lone winners unscored when the total was summed (669 of 2,000
// at 1,000). After a lone attempt was taken without its total where a
// bound on the magnitudes of the total's terms proves it finite (each
// unmade score bounded by its factors and a segment sum by one box area a
// segment, each label overlap sum by one padded box area a label, all
// finite and sixteen times their sum finite), its lone winners left
// unscored and the final sweep of label overlaps not run: under callgrind
// (AVX2 routes) the placement at 10,000 categories runs 1,647 M
// instructions against 1,864 M (the scores 136 M, the sweep and shares the
// rest), the whole run 2,393 M against 2,609 M, and 67.2 M against 71.0 M
// at 1,000 categories (24.5x from 1,000 to 10,000 against 26.2x). On one
// core (core 14, load 5 to 6, three turns of five by turns with a build of
// the commit before): medians 0.303 to 0.317 / 1.06 to 1.13 / 12.0 to 13.8
// / 206 to 244 ms at 10 / 100 / 1,000 / 10,000 categories against 0.299 to
// 0.307 / 1.08 to 1.10 / 12.0 to 13.1 / 223 to 230 ms; paired at 10,000
// categories 0.92, 0.96 and 1.06 of the time before (the last turn beside
// a test run), and over six more turns under a load of 8 to 14 0.94 to
// 1.04, median 0.96. By perf's share (AVX-512, new build) from 1,000 to
// 10,000 categories, against a plan some 17x slower, the steps that grow
// past 10x are all the placement's: the density's tiles 1.6 to 8.3 %, the
// strips' hits 0.6 to 3.2 % and span 0 to 2.9 %, the obstacle overlaps of
// candidates (role_obstacles, every near bar of a label's reach) 1.0 to
// 3.1 %, the edge counts 0.6 to 2.3 %, the segment sums with their listing
// and products 2.5 to 5.6 %, the stacks' listing 2.3 to 4.0 %; the scene's
// elements, its numbers' text, the plan's shapes and digest shrink in
// share (some 10x in time), as does the picks' own work (17.3 to 12.5 %).
//
// After (1) a pick's candidates learned that their label has no obstacle
// near it (which a clustered bar's labels never have: its bars are
// segments, summed apart) from a byte a label kept densely, instead of
// from the label's measured record of 256 bytes, which the lone winners'
// picks read nowhere else (the obstacle overlaps were one load missing the
// cache a pick: 94 % of their samples on it), (2) the strips' eight lanes
// listed a pick's hard neighbours across its columns in the pass that
// finds them, compressed in registers as the places are, instead of in a
// second pass over the places found, and (3) the strips' searches kept the
// places of their lists in registers (their stores may alias anything, so
// every field was loaded again after each): by perf's share (AVX-512) at
// 10,000 categories the obstacle overlaps are 0.22 % of the plan against
// 3.32 %, the strips' search with its listing 4.3 % against 2.87 + 3.10 %
// (0.34 against 0.68 % and 0.87 against 1.40 % at 1,000), part of the
// first miss moving on to the next cold reads of the pick (its attempt's
// loop, the base terms). Under callgrind (AVX2 routes, which (2) does not
// touch) the placement runs 1,630.6 M instructions at 10,000 categories
// against 1,646.6 M (the four-lane search with its listing 181.8 M against
// 196.9 M; (1) alone 1,646.4 M, what goes being the miss, which it does
// not count), and 67.01 M against 67.18 M at 1,000. On one core (core 13,
// load 15 to 21, three turns of five by turns with the build before):
// medians 0.301 to 0.393 / 1.02 to 1.20 / 11.3 to 13.2 / 193 to 256 ms at
// 10 / 100 / 1,000 / 10,000 categories against 0.305 to 0.393 / 1.06 to
// 1.30 / 12.0 to 16.3 / 209 to 288 ms; paired over six more turns under a
// load of 20 to 25, median ratios 0.95 at 10,000 categories (0.83 to 1.02)
// and 0.97 at 1,000 (0.90 to 1.14), the machine drifting by a third. Still
// some 17 to 19x from 1,000 to 10,000.
//
// Measured and dropped: (1) a tied pick's gathered labels kept within the
// union of its tied boxes eight at a time, their edges gathered by place
// into 512-bit registers: the pick's own share fell by 2.8 % of the plan
// and the gathers took 2.4 %. (2) Not built, the counts from a lasting
// structure: counted at 10,000 categories, each of some 36,000 gatherings
// reads a stretch of 307 boxes, 156 of which meet the union of the pick's
// boxes and 147 of those are hard across its columns, against 19, 10.6
// and 10 at 1,000; its ten or so candidates then count against the 147 in
// one pass of sixteen lanes (two comparisons a label, some 125 ns a pick).
// A box meets a query with four conditions (left and right edges against
// the columns, top and bottom against the rows), so an exact count from
// sorted edges is four dominance counts over boxes that move, each a
// log-squared walk of a tree of sorted trees (some 15 x 15 steps at 20,000
// labels, four terms, ten candidates: 9,000 steps a pick against 147
// lanes' passes); kept per label instead (a stack's columns never change),
// each placed label would be updated in the sorted lists of the 150 or so
// labels whose columns it meets, the crowd again at every pick. At this
// crowd the lanes' pass costs less than any such structure's queries.
//
// After a stack's pick passed over, unsummed, the candidates tied on the fewest
// collisions whose cost with no segment overlap at all (a sum is +0 or more,
// and every rounded step of the cost grows with it) is already above the cost
// of one known without a sum (a score kept from an earlier pick, a state at
// home or clear of every segment), where every cost left is a number: counted
// at 10,000 categories, of the 16,700 picks with two or more tied, 12,700 have
// one known, 14,500 candidates are passed over and 11,100 picks then list no
// segment at all (10,100 candidates still summed). Under callgrind (AVX2
// routes, one core) the placement at 10,000 categories runs 1,539 M
// instructions against 1,647 M (the segment sums 72 M against 192 M), the whole
// run 2,286 M against 2,393 M, and 66.1 M against 67.2 M at 1,000 categories
// (23.3x from 1,000 to 10,000 against 24.5x). On one core (core 12, load 8 to
// 19, three turns of five by turns with the build before): medians 0.309 to
// 0.317 / 1.09 to 1.11 / 11.0 to 12.0 / 206 to 208 ms at 10 / 100 / 1,000 /
// 10,000 categories against 0.305 to 0.329 / 1.08 to 1.10 / 12.8 to 13.0 / 215
// to 218 ms. By perf's share (AVX-512) the segment sums with their listing and
// products are 1.8 % of the plan at 1,000 categories and 2.4 % at 10,000,
// against 2.5 and 5.6 %. What is left of them under callgrind is mostly the
// picks whose tied candidates still need their sums (the refinement's sort
// asks for some 13 M of the 72 M), and those share one listing of their
// columns (the products of eight states take one pass), so a bound passes over
// none of that listing unless it decides every one of them; and a bound from
// the columns' widths alone (the box's height times the widths of the segments
// in reach, some 2 x 10^5 in cost at a weight of 720 for a box of 20 by 14 px
// over bars covering most of its width) decides only where the candidates'
// other terms differ by more than that, so it was not built. The stacks'
// listing (vertical_stack, 3.1 % of the plan at 1,000 categories and 4.6 % at
// 10,000) is not the states it lists: 69 % of its samples fall on its first two
// reads, the label's kind and the current state's flag, each the first touch of
// a record of its row in the placing order (labels of 248 bytes, states of 64),
// cold at 10,000 labels; asking for them ahead was measured and dropped above
// (the stall moved on to the next cold reads), so it was not built.
//
// The density has one reader: the placement order's comparison, which asks
// whether two labels' densities differ by more than 0.01 and, if so, which
// is the larger (the tests' list of densities asks for each exact sum).
// After the labels that sum their density alone had it estimated, and the
// exact ordered sum was made only for the labels of a comparison the
// estimates' bounds leave open: each term's root from the 14-bit reciprocal
// root of a 512-bit register and one Newton step, within 2^-27 of the exact
// term, a label with N partners within 120 px along the axis bounded by N
// 2^-26 + N^2 2^-51 (the rounding of both sums, in any order, with it), each
// pair worked out once for both labels in groups of eight, and the groups
// taken from windows of 64 labels along the axis ordered across it, so that
// whole tiles of pairs 120 px or more apart across are passed over. Counted
// at 10,000 categories with each label's own bound, some 30 of the sort's
// 255,687 comparisons are left open and 54 of the 20,000 labels summed
// exactly (76 and 43 of 2,000 at 1,000). By perf's share (AVX-512) at 10,000
// categories the density step is some 4.1 % of the plan against 9.3 % (the
// estimates in label order, without the windows, 6.1 %; windows of 32, 128
// and 256 labels 5.1, 4.5 and 4.7 %), the sort 0.5 % against 0.2 %; at 1,000
// some 2.5 % against 2.8 % once a window's labels shared one bound (with two
// halving searches a label, 3.5 %). The first placement order of the density
// bench's crowded totals on one core: 14.0 to 14.1 ms at 10,000 categories
// against 25.1 to 26.4, and 0.25 to 0.27 against 0.34 to 0.37 ms at 1,000
// (three turns of five). The plan on one core (core 14, load 20 to 31, three
// turns of five by turns with the build before): medians 0.317 to 0.369 /
// 1.10 to 1.33 / 11.6 to 14.0 / 214 to 223 ms at 10 / 100 / 1,000 / 10,000
// categories against 0.321 to 0.389 / 1.13 to 1.25 / 12.1 to 14.8 / 217 to
// 245 ms; paired at 10,000 categories 0.99, 0.91 and 0.91 of the time
// before, and with the bound found label by label, over eight more turns
// under a load of 24 to 27, 0.87 to 1.18, median 0.93. Still some 17x from
// 1,000 to 10,000: the shortcut serves both sizes. Under callgrind, which
// runs no 512-bit instructions, the AVX2 routes keep the exact tiles:
// 1,648.7 M instructions against 1,646.6 M for the placement at 10,000
// categories, 67.3 M against 67.2 M at 1,000. Not built: the estimates on
// AVX2, which has no reciprocal root of doubles; the 12-bit one of floats
// would need two Newton steps to come near the bound's 2^-27, and two steps
// from the 14-bit one were measured above to cost what the correctly rounded
// roots do. Measured and dropped: each label's bound from its own partners,
// found by two halving searches a label (some 0.8 % of the plan at 1,000
// categories).
//
// The plan split by step at 1,000 and 10,000 categories, under callgrind
// (AVX2 routes, one core; the whole run 187.8 M and 2,271 M instructions):
// the document read (the text's parse) 4.9 M and 26.8 M; the chart's layout
// outside the placement 20.1 M and 195 M (9.7x); the placement 65.8 M and
// 1,522 M (23.1x): its measuring 8.2 M and 397 M (48x, the exact tiles:
// AVX-512 runs the estimates), the first placing of every label 24.4 M and
// 436 M (17.8x), the refinement's placing again 27.5 M and 538 M (19.6x),
// and the attempt's own steps around them (the refinement's records, their
// sweep and sort, the bound on the total) 5.3 M and 149 M (28x: the sweep's
// search of later pairs 1.5 M and 61.7 M, 42x, its box tests 0.56 M and
// 38.8 M, some 767,000 pairs at 10,000 categories; the records' sort 1.4 M
// and 25.3 M); the ordering 0.7 M and 8.8 M; the scene's text 21.6 M and
// 231 M (10.7x); the plan and shape lines 14.2 M and 161 M (11.3x: the
// shapes 3.3 M and 40.8 M, the lines 6.8 M and 76.2 M). By perf's share
// (AVX-512, 10.4 and 165 ms), the placement is 57 and 68 % of the plan, its
// measuring 2.6 and 10.1 % (the density's estimates some 5.4 % at 10,000),
// and the page faults of fresh blocks 0.6 and 3.7 % (the scene's text and
// the plan's shapes, tens of megabytes a plan). So what grows past 10x is
// the placement alone: the measuring most (colleagues' estimates), then the
// picks of both passes, each growing with the crowd, and the sweep's pairs.
// In the sweep, each label's later partners are found among some 59 entries
// a row of 16 px, 60 % of them meeting its box's rows; a least left edge
// kept per row instead of over all labels would stop the reading at 89 % of
// them: measured (counted) and dropped.
//
// The grid's cells were kept up to date at every placing (some 64 M
// instructions at 10,000 categories, 4.5 M at 1,000), yet on a crew of one
// a crowded chart's picks gather from the strips and the refinement's
// records and the total come from the sweep: nothing searched the cells. After
// a layout on a crew of one left its cells as they are until a search first
// reads them, keeping each label's latest box, and then filled them in one
// pass by ascending index (the same cells, entry for entry, as placing at
// once gives): under callgrind (AVX2 routes) the placement at 10,000
// categories runs 1,474.3 M instructions against 1,522.5 M (placing a label
// 4.8 M against 63.6 M), the whole run 2,223.0 M against 2,271.0 M, and
// 62.6 M against 65.8 M at 1,000 categories (184.5 M against 187.8 M). By
// perf's share (AVX-512) at 10,000 categories the grid's placing and its
// cells are 0.36 % of the plan against 3.3 %. On one core (core 14, load 22
// to 27, three turns of five by turns with the build before): medians
// 0.297 to 0.361 / 1.04 to 1.23 / 9.64 to 10.8 / 155 to 165 ms at 10 / 100 /
// 1,000 / 10,000 categories against 0.304 to 0.339 / 1.03 to 1.23 / 9.99 to
// 12.0 / 158 to 186 ms; paired at 10,000 categories 0.98, 0.98 and 0.88 of
// the time before, at 1,000 0.96, 0.98 and 0.88. Still some 16x from 1,000
// to 10,000.
//
// After the picks of a layout of 8,000 labels or more on a crew of one asked,
// every sixteen picks, for the records the next sixteen rows' picks read first
// (the label's kind, start, shape and anchor, its current state, its place,
// overlaps and score in the layout and its cells' range, its measured segments,
// its near-obstacle byte and its first stack slot), instead of each pick
// waiting on them in turn. This machine's perf counts no cache events (perf
// stat: not supported), so cachegrind stood in, with a first level of 32 KB and
// a last of 1 MB, 8-way, for the core's own second level: the whole plan runs
// 188 M instructions at 1,000 categories and 2,273 M at 10,000 (12.1x), with
// 2.49 M and 42.5 M first-level data misses (17x) and 0.87 M and 11.5 M
// second-level ones (13.3x). Of the placement's 2.55 M second-level read misses
// at 10,000 categories the rows' first reads are some 400 K (the kind 87 K, the
// start 35 K, the shape 28 K, the current state 32 K, the stack slot 35 K, the
// segments and byte 36 K, the grid's and strips' places of the row 94 K, the
// attempts' totals 60 K); the strips' gathering has 513 K, the segment sums
// 488 K, the cells' inserts 447 K and 211 K written, the densities 390 K, and
// outside the placement the scene text's appends 691 K and 923 K written. A
// loop of prefetches alone is dropped whole by GCC; an empty asm in it keeps
// them. Under callgrind (AVX2 routes, one core) the placement runs 1,525.5 M
// instructions at 10,000 categories against 1,524.2 M and 66.1 M at 1,000
// either way. On one core (core 12), by turns with the build before: with the
// label's, state's, layout's and slot's reads alone, three turns of five under
// a load of 4 to 6, medians 153 / 147 / 139 ms at 10,000 categories against
// 157 / 150 / 140; with the shape, segments and byte as well, fifteen turns
// under a load of 5 to 26, every turn faster, by 0.7 to 11 % (median 4.8 %):
// 131 to 157 ms against 144 to 165. 1,000 categories and fewer are untouched
// (8.9 to 10.8 ms either way). Still some 15x from 1,000 to 10,000 categories:
// the misses that grow with the crowd are mostly in the gathering, the sums and
// the cells.
//
// The plan's memory outside the placement, at 10,000 categories on one core
// (valgrind's DHAT, one plan): the scene's 53,350 elements (424 bytes each)
// sit in one block of 34 MB reserved ahead (22.6 MB of it used), moved once
// into the drawing order; its text is 25.3 MB in one 37.8 MB reservation;
// the shapes are 53,350 records of 352 bytes in one 18.8 MB block; the shape
// lines 6.2 MB in one 8.9 MB reservation; none of them grows. Fresh pages are
// not what the time pays for: the helper keeps freed blocks below 128 MiB on
// its heap (platform/allocator.cc, which this bench's main calls as the
// helper's does), so after the first plan (28,985 page faults, some 113 MB)
// a plan faults some 46 pages (perf stat over twenty plans). What it paid for
// was writing twice: on one core the caller wrote every part of the text,
// the shapes and the lines in a block of its own and copied it in after (52
// parts of the text, 24.9 MB; 6 of the shapes, 15.9 MB moved; 3 of the
// lines, 6.3 MB), and a chart without data labels still had its tens of
// megabytes of shapes read again, cold, by the label cap, the background fold
// and the banding, each to find nothing to do. After a caller that can have
// no helper (one allowed core, or a forked child) wrote each in place, its
// series merged with one scratch reserved for the group, the passes after
// the shapes ran only where making the shapes found something for them
// (data labels past the cap, a background, a centred plain data label), and
// the segments' obstacles were reserved at once (16 growing blocks before):
// a plan allocates 180 MB in all against 249 MB; under cachegrind (L1 32 KB,
// LL 1 MB, one core) the plan at 10,000 categories runs 2,184.6 M
// instructions against 2,226.1 M, with 36.3 M first-level data misses
// against 38.6 M and 9.06 M last-level ones against 10.77 M (at 1,000
// categories 182.5 M against 184.8 M, 2.27 M against 2.37 M and 0.79 M
// against 0.85 M: the last-level misses 11.4x from 1,000 to 10,000 against
// 12.7x). On one core (core 13, load 15 to 17, three turns of five by turns
// with the build before): the scene's text alone 10.0 to 10.5 ms at 10,000
// categories against 10.9 to 11.1 (0.83 to 0.85 against 0.89 to 0.91 at
// 1,000), the shape lines alone 10.1 to 10.2 ms against 12.8 to 13.6 (0.84
// to 0.86 against 0.88 to 0.89 at 1,000: 12x from 1,000 to 10,000 against
// 14.6x). By perf's share the plan outside the placement is some 4.1 ms at
// 1,000 categories and 44 ms at 10,000 (10.8x): what grows past 10x there is
// memory read cold once more, the scene's destruction (0.03 against 0.98
// ms), the text's measuring pass over the elements (0.02 against 0.85 ms),
// the heap's merging of freed small blocks (0.03 against 1.0 ms) and the
// copies (0.24 against 3.7 ms, most of it the text's own buffer going into
// the string), some 5 ms in all; the placement itself is some 82 ms of the
// 127. Measured and dropped: glibc's fast bins turned off (the small blocks
// merged as they are freed, not all at once later): 137 to 142 ms at 10,000
// categories against 133 to 138 with them, two turns of five by turns.
//
// Which loads miss, by line under cachegrind (first level 32 KB, last 1 MB,
// 8-way; AVX2 routes; the process pinned to one CPU: with twelve CPUs in its
// mask the layout takes the crew's route even under valgrind, frozen picks
// against cells placed at once, 4,946 M instructions at 10,000 categories, the
// frozen picks' overlap lists alone some 3 M second-level write misses). On one
// CPU the placement's own functions miss the first level 20.6 M times reading
// at 10,000 categories (0.29 M at 1,000) and the second 2.09 M times (42 K), of
// the plan's 28.2 M and 7.34 M; the cells are never filled (no search reads
// them). (1) The strips' search 6.05 M first-level read misses, 2.47 M written,
// 342 K second-level (62 K, 6 K and 1.3 K at 1,000): 46,948 stretches read
// 12.7 M boxes, 271 a stretch, of 37 bytes (four edges, the index, the mark),
// each a run of some 10 KB from anywhere along the axis, the picks coming in
// placing order; every line read misses. Of the boxes read 25 % miss the
// query's columns, 24 % its rows and 51 % meet it, and aligned blocks of eight
// wholly off the columns hold 8.5 % of them, off the rows 1.2 %: passing over
// blocks would save less than a tenth, so it was not built. Its writes (the
// places found and the hard labels' widths, tops and bottoms, some 4 KB a pick)
// miss as often: the hard labels went into one of two sets of lists traded with
// the pick's own at every pick, each set so written every other pick, and
// between two gatherings a pick's own reads pass more than the first level
// holds through it. (2) The column sums' listing 1.79 M, 402 K written and
// 375 K second-level: each sum reads the bars of its columns' window, 32 bytes
// a bar in four lists, from anywhere along the axis. Every block of 32 bars of
// the bench's chart shares its bottom, bit for bit (625 of 625 at 10,000
// categories, 63 of 63 at 1,000), and 623 of 625 have each right edge its left
// edge plus the block's first width. (3) The exact density tiles 6.23 M
// first-level misses (0.3 K at 1,000) but 2.7 K second-level: each group of
// eight meets the later labels within 120 px along the axis, some 3,700 anchors
// (59 KB) at 10,000 categories, read again for the next group; AVX-512 takes
// the estimates, whose time by perf's share goes on the roots and sums, not on
// loads, so a blocked order of the tiles (each sum's additions kept in order)
// was not built. (4) LabelStrips::set 259 K and 80 K: a label's four edges at
// its place in four lists, and its place, class and flags by index.
//
// After (a) a block of bars sharing one bottom and one width, bit for bit, had
// the column sums' listing read their left and top edges alone (the right edge
// made by the same addition, the bottom kept once), (b) the strips' search left
// a pick's own label out by its place instead of reading every box's index, and
// (c) a pick's strips listed its hard neighbours into the pick's own span
// lists, the same ones pick after pick, instead of into a second set traded
// with them at every pick (each set then written every other pick, cold): under
// cachegrind at 10,000 categories the listing misses 0.86 M reading and 149 K
// at the second level, the strips' search 5.20 M, 1.42 M written and 210 K (the
// writes 2.32 M with (a) and (b) alone), LabelStrips::set 243 K and 44 K, the
// placement's functions 19.2 M, 4.59 M written and 1.73 M, the plan 26.8 M,
// 8.89 M written and 6.98 M, in 2,222.4 M instructions against 2,226.2 M (the
// trade of lists 1.4 M more); at 1,000 categories the placement's 0.27 M,
// 0.10 M written and 40.9 K, the plan 184.9 M instructions against 184.8 M. In
// time the gain is about the machine's noise: by perf's share (AVX-512) the
// listing is 1.1 % of the plan at 10,000 categories and the strips' search
// 6.1 %, bound on its compressions and counts more than its loads. On one core
// (core 12, load 7 to 16), three turns of five by turns with the build before:
// with (a) to (c), medians 0.273 to 0.275 / 0.985 to 0.989 / 8.59 to 8.92 / 128
// to 135 ms at 10 / 100 / 1,000 / 10,000 categories against 0.274 to 0.282 /
// 0.970 to 0.988 / 8.54 to 8.98 / 131 to 134 ms; with (a) and (b), paired over
// seven more turns, 0.89 to 1.08 of the time before at 10,000 categories
// (median 1.01) and 0.87 to 1.00 at 1,000 (median 0.98); (c) against (a) and
// (b) alone, four turns, 0.96 to 0.99 at 10,000 categories and 0.97 to 1.03 at
// 1,000. With (a) to (c), paired over eight more turns under a load of 10 to
// 12, 0.97 to 1.02 of the time before at 10,000 categories (median 1.00) and
// 0.95 to 1.03 at 1,000 (median 0.99). Not built: the strips' lists without the
// hard labels' widths where every box is coarse (the counts then read tops and
// bottoms alone): a third of the search's writes and one compression in four,
// in the picks' counting. Still some 15x from 1,000 to 10,000 categories: the
// misses left that grow with the crowd are the strips' stretches and the
// columns' bars, each a different run of some 10 KB at every pick, and the
// first level's share of the exact density tiles, which this machine's
// estimates do not take.
//
// The picks of both passes, counted at 1,000 and 10,000 categories (one
// core): a first pick gathers some 10.9 and 113 placed labels, a pick of
// the refinement 20.7 and 212 (every one hard across its columns), against
// which its 9 and 11.1 candidates count their collisions; the strips read
// some 31.8 and 318 boxes a gathering to keep 15.6 and 162; 1,034 of the
// 2,000 and 8,971 of the 20,000 refinement picks keep their label's state.
// Measured and dropped, not built: a refinement pick reusing its label's
// first pick where its inputs are the same. None of the 2,000 or 20,000
// refinement picks meets only labels unchanged since that pick (between
// the two, the labels placed after it in the first pass and those the
// refinement placed before it stand in its reach), and the refinement's
// list holds the states around the current one besides. Of the 40,000
// picks at 10,000 categories 16,723 leave two or more candidates tied on
// the fewest collisions (2,273 of 4,000 at 1,000), each tied box meeting
// some 45 of the 154 labels gathered (4 of 15). After those tied
// candidates summed their label overlaps from the hard labels the
// gathering had listed across their columns (each one's width there, its
// top and bottom), only their positive overlaps put in label order, where
// every gathered label is listed so, instead of the labels within the
// union of the tied boxes tested again, merged into label order, listed
// with their interactions and tested once more for each candidate: under
// callgrind (AVX2 routes, one core) the stacks' picks at 10,000 categories
// run 861.4 M instructions against 911.8 M, the whole run 2,173.8 M against
// 2,224.6 M, and 182.2 M against 184.5 M at 1,000 (11.93x from 1,000 to
// 10,000 against 12.06x); cachegrind (32 KB first level, 1 MB last) at
// 10,000 categories 36.6 M first-level data misses against 38.2 M and
// 10.67 M last-level against 10.79 M. On one core (core 14, load 7 to 10,
// three turns of five by turns with a build of the commit before in the
// same tree): medians 0.316 to 0.339 / 1.11 to 1.21 / 9.74 to 10.0 / 141
// to 144 ms at 10 / 100 / 1,000 / 10,000 categories against 0.329 to 0.355
// / 1.14 to 1.21 / 9.82 to 10.4 / 149 to 152 ms; still some 14.5x from
// 1,000 to 10,000 (14.6 to 15.2x before).
//
// After a stack's candidates next to each other whose padded boxes share
// their rows as well as their columns (the home unmoved and moved to the
// anchor) counted their collisions once, in one group of eight lanes where
// eight boxes are left (26,693 of the 40,000 picks at 10,000 categories,
// 2,739 of 4,000 at 1,000; the others hold ten to twelve), instead of in
// sixteen lanes: under callgrind (AVX2 routes) the counts at 10,000
// categories run 108.4 M instructions against 138.9 M, the whole run
// 2,151.3 M against 2,173.8 M, and 182.65 M against 182.21 M at 1,000
// (11.78x from 1,000 to 10,000); every candidate's box compared with every
// box kept before it instead of with the last alone cost 10 M more at
// 10,000 categories and 1.4 M at 1,000. Both changes together, on one core
// (core 14, load 11 to 13, three turns of five by turns with a build of
// main's head in the same tree): medians 0.267 to 0.290 / 0.949 to 1.01 /
// 7.99 to 8.51 / 120 to 128 ms at 10 / 100 / 1,000 / 10,000 categories
// against 0.265 to 0.281 / 0.962 to 0.973 / 8.55 to 8.85 / 128 to 133 ms:
// paired 0.92 to 0.96 of the time at 10,000 categories, and 0.93 to 0.96 at
// 1,000, so still some 15x from 1,000 to 10,000 by the clock, for all the
// instructions' 11.8x. Measured and dropped: asking, a block of rows
// ahead, for the line of each stack's kept scores and the flags that say
// which are made (each label's slots lie apart from the next pick's): by
// perf's share the stacks' pick went from 14.5 % of the plan at 10,000
// categories to 12.8 %, the load's stall gone, yet paired over eight turns
// the plan took 0.955 to 1.016 of the time, median 0.99. What is left of
// the picks' growth is the gathering (the strips' search and its span) and
// the collision counts over the span, each linear in the crowd a pick
// meets.
//
// Measured and dropped, not built: deciding a stack's pick from less than
// its whole crowd. Counted over one plan at 1,000 and 10,000 categories on
// one core (4,000 and 40,000 deferred picks, half of them the refinement's):
// (1) A refinement pick's current state is one of its candidates every time;
// it has the fewest collisions in 1,205 and 10,346 of the 2,000 and 20,000
// refinement picks, and the fewest alone in 397 and 4,812 (the rest are
// tied, and sum their label overlaps whatever a bound says). Where it is
// alone the fewest is some 4.2 and 47.4 collisions a pick, and the next
// candidate's count lies 1 or 2 above it in 301 of the 397 at 1,000
// categories, within a tenth of it in 1,752 of the 4,812 at 10,000 and
// within a quarter in 3,684: a lower bound on the others' counts from coarse
// cells they cover would have to come within those few labels of the exact
// count, and the current state's own count is still needed whole. Even a
// bound that decided every such pick would pass over some 10 % of the picks
// at 1,000 categories and 12 % at 10,000, the same share of the gathering
// and counting at both sizes, which leaves the ratio as it is. Counts kept
// per candidate box and corrected for the labels moved since need a list of
// those moves, and no refinement pick meets only labels unchanged since the
// label's first pick (above): the labels of its reach placed after that
// pick, and those refined before this one, are each read again. (2) The
// counts take eight or sixteen candidates side by side in one pass over the
// span; the winner's own count reads the span whole, so stopping the others
// as they pass it shortens no pass. A pass stopped once a lone winner is
// certain (each other candidate's partial count above the winner's plus the
// labels left to read) would, at the margins above and with the hits spread
// along the span (some 162 labels), still read some 89 to 97 % of it. By
// perf's share (AVX-512) the counts are some 3.1 % of the plan at 10,000
// categories (the sixteen lanes' 1.6 %, the eight's 1.5 %) and
// count_together's listing 2.2 % (3.3 % at 1,000). (3) Consecutive picks'
// reaches meet in 1,419 of 4,000 picks and 17,068 of 40,000; of the labels
// gathered 10,437 of 63,130 (16.5 %) and 2,215,110 of 6,503,625 (34 %) were
// gathered by the pick before, and 928 and 16,847 picks share at least half
// of theirs with it. Of the boxes the strips read, 37,592 of 128,706 (29 %)
// and 6,191,784 of 12,743,867 (49 %) lie in the stretch the pick before
// read. Yet each pick's box stands across other columns and rows than the
// last one's (another label, another anchor), so every box of its stretch is
// tested against its own query whether it was gathered before or not: a kept
// gathering saves no test, only the reads of boxes the pick before has just
// read. The strips' search (strip_span_eight 6.1 %, hits_eight 1.3 % of the
// plan at 10,000 categories by perf, 1.2 and 0.5 % at 1,000) is bound on its
// tests and compressions more than on its loads (above), so it was not
// built. Where the time of deferred_pick itself goes (15.3 % of the plan at
// 10,000 categories, 18.7 % at 1,000): the first read of the label's
// kept-score flags some 12 % of it, the copies of its candidates some 8 %
// and the candidate keys' set some 10 %, each the same work a pick at both
// sizes. The plan on one core (core 14, load 16 to 20, three turns of five,
// two builds of the same head by turns): medians 0.306 to 0.328 / 1.04 to
// 1.15 / 8.61 to 9.83 / 126 to 141 ms at 10 / 100 / 1,000 / 10,000
// categories, some 14 to 14.6x from 1,000 to 10,000. By the same perf runs
// (9.7 and 143 ms a plan), the steps whose work grows with the crowd (the
// density's estimates and windows, the strips' search, the counts and their
// listing, the tied sums' positives, the segments' listing and the sweep's
// later pairs) are some 10.9 % of the plan at 1,000 categories and 24.7 % at
// 10,000, 1.06 and 35.4 ms: the rest of the plan alone takes 8.6 and 108 ms,
// 12.5x (deferred_pick's own work 1.8 and 21.9 ms, 12x). So x12 with 1,000
// categories unchanged asks some three quarters of the crowd's work to go at
// 10,000 categories, not a shortcut for a tenth of the picks.
//
// The plan's time split by function with perf (AVX-512, one core, the build
// of main's head): of 8.7 ms at 1,000 categories and 126 ms at 10,000 the
// functions whose time grows past 12x take some 80 ms at 10,000 (63 %): the
// density's 512-bit estimates 0.10 and 8.5 ms (82x; 6.7 % of the plan at
// 10,000), the strips' search with its listing 0.10 and 7.5 ms (74x, 5.9 %),
// the collision counts from edges in sixteen and eight lanes 0.06 and 3.8 ms
// (57 to 74x, 3.0 %), the tied candidates' positive overlaps 0.07 and 1.9
// ms (30x), the pairs' sweep 0.13 and 3.2 ms (its rows 20x, its box tests
// 33x), the column sums' listing and products 0.08 and 2.6 ms (33x), the
// stacks' listing 0.17 and 3.9 ms (24x), the attempt's own loop 0.10 and
// 2.5 ms (25x), placing a label 0.05 and 2.0 ms (39x, 85 % of its samples
// on its first read of its row's state in the layout, cold), and outside
// the placement the copies (the scene's strings) 0.23 and 3.9 ms (17x), the
// scene's destruction 1.3 ms (48x) and the heap's merging 1.2 ms (37x); the
// picks' own work (deferred_pick) 1.6 and 19.4 ms, 12.1x. The clock grows
// past the instructions first through the 512-bit routes, which callgrind
// does not run (it takes the AVX2 routes and the exact density tiles): the
// estimates, the strips' eight lanes, the sixteen-lane counts, the positive
// overlaps and the column products are some 23 ms at 10,000 categories and
// 0.4 ms at 1,000 (57x); then the first reads of a row's records in
// placing order (the stacks' listing, placing, the attempt's loop), some
// 8.4 ms and 0.3 ms (27x). A block of eight boxes of the strips' search
// cost some 4.7 ns at 10,000 categories (0.59 ns a box, 0.79 at 1,000,
// whose stretches are short), a comparison and a blend for each of its
// four lesser and greater edges among its operations, on a processor (AMD)
// whose 512-bit operations take a 256-bit unit twice.
//
// After (1) the strips' eight-lane search took each box's lesser and
// greater edges with one instruction each (their operands turned so that
// each gives the blend's number), stepped its places by eight and left its
// own label out with integer operations, (2) the density estimates passed
// over a tile of eight later labels wherever its anchors lie 120 px or
// more from the group's along and across the axis together (the rounded
// squares of the two gaps summed), not across alone (at 10,000 categories
// 14.6 % of the tiles worked out held no pair that counts and 13.8 % lie so
// far apart; 78 % of the lanes worked out count), (3) the pairs' sweep,
// whose boxes are all finite, took the lesser and greater with one
// instruction each and tested the width and the product in place of two
// clamps at zero, and (4) the tied candidates' positive overlaps took theirs
// with one instruction each (and, after the figures of this paragraph, (5)
// a pick's column sums listed a block of bars on one baseline eight at a
// time in 512-bit registers, its four-lane listing 1.4 to 1.5 ms at 10,000
// categories against 1.1 to 1.2 by perf's share, two turns by turns, load
// 20 to 22): by perf's share at 10,000 categories (two turns by turns
// with main's head, load 20 to 24) the strips' search 6.8 ms
// against 8.6 to 8.8, the estimates 8.5 against 9.0 to 9.4, the positive
// overlaps 1.7 to 1.8 against 2.0 to 2.2 and the sweep's box tests 1.7
// against 1.8 to 1.9, some 3 ms in all; the density bench's first placement
// order 10.6 to 10.9 ms at 10,000 categories against 11.2 to 11.5, and
// 0.212 to 0.217 against 0.215 to 0.218 at 1,000 (three turns of five).
// Under callgrind (AVX2 routes, which only (3) touches; one plan and its
// document's setup) the placement at 10,000 categories runs 1,392.8 M
// instructions against 1,400.9 M (the sweep's box tests 31.2 M against
// 38.8 M, its rows 54.1 M against 61.7 M), the run 2,065.4 M against
// 2,073.4 M; at 1,000 60.88 M against 61.04 M and 147.08 M against
// 147.26 M. Under cachegrind (first level 32 KB, last 1 MB; the same run)
// at 10,000 categories the first level misses 31.3 M times against 30.8 M
// and the last 8.77 M either way (2.21 M and 0.79 M at 1,000 either way);
// the instructions' first-level misses fell from 2.49 M to 1.42 M (0.31 M
// to 0.24 M at 1,000), the code laid out anew. On one core (core 13), with
// (1) to (5), nine turns of five by turns with main's head under a load of 6
// to 16 (three of them taking this build first): medians 0.254 to 0.277 /
// 0.900 to 0.991 / 7.58 to 8.54 / 105 to 122 ms at 10 / 100 / 1,000 /
// 10,000 categories against 0.261 to 0.290 / 0.923 to 1.01 / 7.78 to 8.97 /
// 110 to 127 ms; paired 0.946 to 1.055 of the time at 10,000 categories
// (median 0.974) and 0.894 to 1.020 at 1,000 (median 0.988); from 1,000 to
// 10,000 13.6 to 15.0x (median 14.1) against 13.7 to 14.3x (median 14.2).
// (Six turns of (1) to (4) alone under a load of 19 to 24 had 1,000 gaining
// as much as 10,000, 0.955 and 0.965 by median, beyond what these searches
// take there.) Some 3 ms of the plan at 10,000 categories, about the
// machine's noise from turn to turn; still some 14x from 1,000 to 10,000.
//
// Measured and dropped: (1) the lanes a search keeps packed by a permute
// from a table of each mask's lanes instead of the compressing
// instruction, which costs two of the processor's permutes here: a loop of
// three such lists alone took 2.5 ns a block against 3.7, but by perf's
// share at 10,000 categories the strips' search took 8.4 to 8.5 ms against
// 8.0 to 8.1 (the table's load waits on the mask, and each block's chain
// grew); the positive overlaps and the cells' search were no faster. (2)
// The next gathering's stretches asked for ahead, every line of their
// boxes and marks: on a bench of 20,000 crowded labels whose stretches
// hold some 2,100 boxes, gathered in an order that jumps along the axis,
// 40 ms against 34 (the asking itself costing more than the misses it
// saved), so not taken into the plan. (3) The estimates' test of a tile
// made of maximum instructions instead of tests and blends: no different
// (10.1 to 10.3 ms against 9.9 to 10.4 in the density bench). (4) A
// crowded pick asking at its own start for its row's records in the
// layout, which placing it reads last (85 % of placing's samples fall on
// the first read of the row's state there, though the block's asking ahead
// covers it): placing's share stayed 2.2 to 2.6 % of the plan at 10,000
// categories either way (two turns by turns), so the miss is not the line's
// distance alone.
//
// Where the growth past 12x stands, by perf's share of the same plan at 1,000
// and 10,000 categories (AVX-512, one core, core 14, 9.2 and 120 ms a plan,
// 13.1x, load 6): the steps whose work is the crowd a pick meets (the density's
// estimates, the strips' search and hits, the collision counts, the tied
// sums' positives, the segments' listing and products, the sweep's later
// pairs, the positives' sort into label order) take 0.61 and 27.6 ms (45x);
// the rest of the placement 3.72 and 46.1 ms (12.4x: deferred_pick 1.65 and
// 18.9 ms, 11.5x; vertical_stack 23x, place 37x and attempt 24x, each on its
// row's first cold reads); the scene's destruction with the heap's merging
// and the scene text's room pass 0.18 and 3.7 ms (20x); everything else
// 4.61 and 42.2 ms (9.2x). Made linear, the crowd's steps alone would take
// the plan at 10,000 categories some 21 ms lower, some 10.7x; none of the
// rest comes near that. The largest by their time past 12x: the density's
// estimates 6.8 ms (76x), the strips' search 5.3 ms (66x), the sixteen- and
// eight-lane counts 1.9 and 1.4 ms (85 and 53x), the stacks' listing 1.9 ms,
// placing 1.4 ms, the attempt's loop 1.2 ms, the positives and the strips'
// hits 0.9 ms each, malloc_consolidate 0.7 ms (32x), the column products 0.7
// ms, the room pass 0.5 ms (41x), the refinement's sort 0.5 ms (18x).
//
// Which level of the memory the plan outgrows. Under cachegrind with a last
// level the size of this processor's third (32 MB, 16-way; first level 48 KB,
// 12-way; the process on one CPU, AVX2 routes; one plan, as two runs of the
// bench less one): at 1,000 categories 128.7 M instructions, 0.98 M
// first-level data misses and 136 last-level ones a plan, the whole plan's
// memory left in the last level by the plan before; at 10,000 categories
// 2,047.5 M, 23.9 M and 3.96 M (2.24 M read, 1.72 M written). Of those the
// placement has 85 K read and 282 K written, against 14.98 M first-level
// read misses (0.22 M at 1,000: 68x; the exact density tiles 6.13 M, the
// strips' search 3.79 M): its data fits the last level; what it outgrows
// are the first two (2.09 M misses of a 1 MB level at 10,000 categories
// against 42 K, above).
// The last-level misses are whole passes over the scene's 53,350 elements
// of 424 bytes (22.6 MB) and their texts: made by the layout outside the
// placement (362 K read), read by the text's room pass (224 K) and its
// writer (346 K), by the plan's shapes (253 K, with their moves 95 K), and
// again by the scene's destruction (370 K), besides the copies' 581 K
// written. Measured and dropped: (1) the heap in huge pages (glibc's
// glibc.malloc.hugetlb=1; the machine's pages are huge only where asked
// for, madvise): 118 MB of the 141 MB held then lay in huge pages, yet on
// one core (core 14, load 5.5 to 6, six turns of nine runs by turns without
// them) 107 to 118 ms at 10,000 categories against 111 to 121, paired 0.95
// to 1.03 of the time (median 0.99), and at 1,000 categories 7.88 to 8.58
// against 7.83 to 9.40 ms (four turns of five): the misses the plan waits on
// are not the page walks. (2) Allocation, not built: counted with probes on
// glibc's malloc, a plan asks for 17,235 blocks at 1,000 categories and
// 137,800 at 10,000 (8.0x), the placement some 130 and 660 of them (at
// 10,000 mostly the stable sort's buffer of each estimate window): once
// their scratch has grown the picks allocate nothing. What grows past 10x
// is malloc_consolidate, 1,341 and 19,815 calls a plan (14.8x), every one
// in the scene's destruction (a freed text merging into a free chunk of
// 64 KB or more while the fast bins hold chunks), 0.7 ms past 12x at most.
// Measured beside them, the same plan with 96 MB written between runs (the
// timer paused), by turns with the bench as it is, three turns of five under a
// load of 7: 1.26 to 1.82 / 9.21 to 10.9 / 135 to 144 ms at 100 / 1,000 /
// 10,000 categories against 1.08 to 1.14 / 8.46 to 10.3 / 122 to 142 ms, from
// 1,000 to 10,000 12.8 to 14.7x against 13.8 to 15.5x: part of the
// 1,000-category plan's lead is a last level still holding the run before,
// which the aim's bench keeps. So with exact results the aim asks the crowd's
// own steps, not the memory around them, to lose half to three quarters of
// their growth past 10x: some 10 to 16 ms at 10,000 categories, as the plan
// runs 13 to 14x.
//
// The ladder as it stands, by turns with a build of main's head (the same
// code), six turns of five on core 14 under a load of 34 to 58 (other runs
// sharing the core at times, the machine some quarter slower than in the
// figures above): medians 0.320 to 0.389 / 1.08 to 1.29 / 9.51 to 10.7 / 136 to
// 148 ms at 10 / 100 / 1,000 / 10,000 categories against 0.331 to 0.376 / 1.14
// to 1.33 / 9.49 to 11.1 / 143 to 150 ms; from 1,000 to 10,000 13.5 to 14.4x
// (median 13.9) against 13.4 to 15.1x (median 14.0), and 8.3 to 9.5x from 100
// to 1,000.
//
// Measured and dropped: (1) a scene freeing its elements' texts first, all
// of them, and the rest of each element after, instead of element by
// element. Freed element by element, each text merges into the free room
// the texts before it left and, that room being large, makes glibc sort
// out every small block freed since (the element's id): malloc_consolidate
// runs 18,956 times in two plans of 10,000 categories, against 45 with the
// texts first. But the second pass over the elements, cold, costs what the
// merging did: by perf's share (core 14, by turns with main's head) the
// whole destruction (the elements' and strings' destructors, the scene's,
// the heap's merging and freeing) is 2.69 % of the plan at 10,000
// categories against 2.89 % (load 4), 2.64 against 2.79 % (load 18 and
// 4); under cachegrind (last level 32 MB, 16-way, first 48 KB; one plan as
// two runs less one) 3.83 M last-level misses against 3.97 M, in 2,046.8 M
// instructions against 2,047.6 M; on the clock, three turns of five under
// a load of 6 to 10, medians 0.277 to 0.285 / 0.985 to 1.01 / 8.27 to 8.91
// / 115 to 126 ms at 10 / 100 / 1,000 / 10,000 categories against 0.262
// to 0.352 / 0.950 to 1.03 / 8.33 to 9.23 / 115 to 126 ms (13.8 to 14.7x
// from 1,000 to 10,000 against 13.7 to 13.8x), and paired over eight more
// turns at 10,000 categories (load 39 to 51) 0.97 to 1.03 of the time,
// median 1.00. (2) The scene text's room taken part by part just before
// each part is written (the first part's room times the parts reserved at
// once), so that the writer reads elements the room pass has just brought
// in: the SceneText bench at 10,000 categories 11.5 to 13.1 ms against
// 11.2 to 13.5 (three turns, load 8 to 10), the room pass 6.1 % of it
// against 5.6 % and the element writer 14.9 % against 14.5 %: the writer
// streams the elements and was not waiting on them, and the room pass's
// own first reads stay cold. (3) The element record made smaller, 424
// bytes to 336 (the rounding, path, dash, corner and opacity out of line,
// the flag in the gap after the small members), with (1): under cachegrind
// 3.29 M last-level misses a plan against 3.83 M with (1) alone (3.97 M
// for main's head) and 23.4 M first-level against 24.0 M, 2.5 M more
// instructions, but on the clock 130 to 139 ms at 10,000 categories
// against 130 to 133 for main's head (three turns, load 53 to 71), and by
// perf's share the elements' passes no faster (the writer 1.47 % against
// 1.59 %, the element destructor, no longer inlined, 0.85 % of its own).
// The plan's own output alone is larger than the last level (the scene's
// text 25.3 MB, the shapes 18.8 MB, the shape lines 6.2 MB), so no record
// size brings a 10,000-category plan's memory within it; the passes over
// the scene stream their records and are bound on their work more than on
// those misses. (4) The picks asking for the next rows' records eight rows
// ahead instead of sixteen: the rows' readers (deferred_pick, the stacks'
// listing, placing, the attempt's loop, the base terms) 23.7 % of the plan
// at 10,000 categories against 22.2 % by perf's share, by turns with
// main's head under a test run's load.
// The plan split by function (perf, core 14, load 4, main's head, 10.0
// and 141 ms a plan under the profiler, 14.1x): the placement 4.8
// and 86 ms (17.9x), the rest of the plan 5.1 and 55 ms (10.8x). The
// functions growing past 12x take 31 ms more at 10,000 categories than 12
// times their time at 1,000, and the rest give back 9: the crowd's steps
// 21.5 ms of it (the density's estimates 7.9, the strips' search 5.9, the
// sixteen- and eight-lane counts 2.2 and 1.6, the positives 1.1, the
// strips' hits 1.0, the column products and listing 0.9 each), the rows'
// first cold reads 6.5 ms (vertical_stack 2.5, place 2.1, attempt 1.4,
// place_rows 0.5; deferred_pick itself 12.2x, with 7.5 % of its samples on
// the first read of a label's kept-score flag against 1.0 % at 1,000), and
// the scene's memory 2.8 ms (its destruction 1.7, the room pass 0.7, the
// moves into the drawing order 0.4). So the aim still asks the crowd's
// own steps to lose most of their growth.
#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "examples_dir.h"
#include "plv_json/json.h"
#include "plv_pptx_engine/document/measurements.h"
#include "plv_pptx_mac_helper/chart_session.h"
#include "plv_pptx_mac_helper/coretext.h"
#include "plv_pptx_scene/scene.h"
#include "program_main.h"

namespace {

namespace h = plv_pptx_mac_helper;

enum class Widen { categories, series, points };

// The sample's own rows repeated with small offsets, so the values stay in
// the sample's range and labels keep colliding as they would in real data.
plv_json::Value widened(const plv_json::Value& sample, Widen how, std::size_t n) {
  plv_json::Value doc = sample;
  const plv_json::Value& rows = sample["seriesData"];
  plv_json::Array out;
  if (how == Widen::categories) {
    plv_json::Array head{plv_json::Value("")};
    for (std::size_t i = 0; i < n; ++i) head.emplace_back("C" + std::to_string(i));
    out.emplace_back(std::move(head));
    for (std::size_t r = 1; r < rows.size(); ++r) {
      const plv_json::Value& row = rows[r];
      plv_json::Array wide{row[0]};
      for (std::size_t i = 0; i < n; ++i) {
        wide.emplace_back(row[1 + i % (row.size() - 1)].get<double>() + static_cast<double>(i % 7));
      }
      out.emplace_back(std::move(wide));
    }
  } else if (how == Widen::series) {
    out.push_back(rows[0]);
    plv_json::Array colors;
    const plv_json::Value& palette = sample["legend"]["colors"];
    for (std::size_t i = 0; i < n; ++i) {
      const plv_json::Value& base = rows[1 + i % (rows.size() - 1)];
      plv_json::Array row{plv_json::Value("S" + std::to_string(i))};
      for (std::size_t k = 1; k < base.size(); ++k) {
        row.emplace_back(base[k].get<double>() + static_cast<double>(i % 5));
      }
      out.emplace_back(std::move(row));
      colors.push_back(palette[i % palette.size()]);
    }
    doc["legend"]["colors"] = plv_json::Value(std::move(colors));
  } else {
    out.push_back(rows[0]);
    for (std::size_t i = 0; i < n; ++i) {
      out.emplace_back(plv_json::Array{plv_json::Value("P" + std::to_string(i)),
                                       plv_json::Value(10.0 + static_cast<double>(i * 37 % 100)),
                                       plv_json::Value(1.0 + static_cast<double>(i * 53 % 90) / 10),
                                       plv_json::Value(1), plv_json::Value("Sales")});
    }
  }
  doc["seriesData"] = plv_json::Value(std::move(out));
  return doc;
}

// The example chart `sample`, or null when it cannot be read.
plv_json::Value read_sample(const std::string& sample) {
  std::ifstream in(plv_bench::examples_dir() / (sample + ".json"));
  std::stringstream text;
  text << in.rdbuf();
  return plv_json::parse_or(text.str());
}

void plan_widened(benchmark::State& state, const std::string& sample, Widen how) {
  const plv_json::Value base = read_sample(sample);
  if (!base.is_object()) {
    state.SkipWithError("sample not readable");
    return;
  }
  const std::string text_of_doc =
      plv_json::dump(widened(base, how, static_cast<std::size_t>(state.range(0))));
  const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), nullptr};
  for (auto _ : state) {
    auto made = h::chart::Chart::at(plv_json::parse_or(text_of_doc), cx, 0, 0);
    if (const auto* e = std::get_if<std::string>(&made)) {
      state.SkipWithError(e->c_str());
      break;
    }
    const auto& chart = std::get<h::chart::Chart>(made);
    auto lines = chart.lines(cx);
    std::string scene = plv_pptx_scene::to_json(chart.scene);
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(scene);
  }
}

// The sample widened to state.range(0) and laid out once at (10, 20), or
// none when that fails (the state then carries why).
std::optional<h::chart::Chart> laid_widened(benchmark::State& state, const std::string& sample,
                                            Widen how, const h::chart::Cx& cx) {
  const plv_json::Value base = read_sample(sample);
  if (!base.is_object()) {
    state.SkipWithError("sample not readable");
    return std::nullopt;
  }
  auto made =
      h::chart::Chart::at(widened(base, how, static_cast<std::size_t>(state.range(0))), cx, 10, 20);
  if (const auto* e = std::get_if<std::string>(&made)) {
    state.SkipWithError(e->c_str());
    return std::nullopt;
  }
  return std::get<h::chart::Chart>(std::move(made));
}

// The helper's own part alone: the plan and shape lines of a chart laid out
// once, so its growth is seen apart from the layout's; with the installed
// fonts, the plan fits every text with them too.
void lines_widened(benchmark::State& state, const std::string& sample, Widen how, bool fonts) {
  std::unique_ptr<h::coretext::CoreText> measurer;
  if (fonts) measurer = std::make_unique<h::coretext::CoreText>();
  const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), measurer.get()};
  const auto chart = laid_widened(state, sample, how, cx);
  if (!chart) return;
  for (auto _ : state) {
    auto lines = chart->lines(cx);
    benchmark::DoNotOptimize(lines);
  }
}

// The scene's text alone, of a chart laid out once: plan mode writes it as
// scene.json, and on a long chart it is tens of megabytes of numbers.
void scene_text_widened(benchmark::State& state, const std::string& sample, Widen how) {
  const h::chart::Cx cx{plv_pptx_engine::document::default_measurements(), nullptr};
  const auto chart = laid_widened(state, sample, how, cx);
  if (!chart) return;
  for (auto _ : state) {
    std::string scene = plv_pptx_scene::to_json(chart->scene);
    benchmark::DoNotOptimize(scene);
  }
}

const bool registered = [] {
  const struct {
    const char* name;
    const char* sample;
    Widen how;
    std::int64_t last;
  } cases[] = {
      {"clustered_bar/categories", "clustered-bar-headcount", Widen::categories, 10000},
      {"stacked_bar/categories", "stacked-bar-revenue", Widen::categories, 10000},
      {"line/categories", "line-users", Widen::categories, 20000},
      {"scatter/points", "scatter-stores", Widen::points, 10000},
      {"bar/series", "clustered-bar-headcount", Widen::series, 1000},
  };
  for (const auto& c : cases) {
    const std::string sample = c.sample;
    const Widen how = c.how;
    auto* b = benchmark::RegisterBenchmark(
        (std::string("BM_PlanAtScale/") + c.name).c_str(),
        [sample, how](benchmark::State& s) { plan_widened(s, sample, how); });
    // Label placement runs on helper threads: the time is the wall clock's and
    // the CPU column the whole process's, so the figures read alike pinned to
    // one core or spread over many.
    b->RangeMultiplier(10)->Range(10, c.last)->Unit(benchmark::kMillisecond)->UseRealTime()
        ->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark(
        (std::string("BM_SceneTextAtScale/") + c.name).c_str(),
        [sample, how](benchmark::State& s) { scene_text_widened(s, sample, how); })
        ->RangeMultiplier(10)
        ->Range(10, c.last)
        ->Unit(benchmark::kMillisecond);
    for (const bool fonts : {false, true}) {
      benchmark::RegisterBenchmark(
          (std::string("BM_LinesAtScale/") + c.name + (fonts ? "/fonts" : "/no-fonts")).c_str(),
          [sample, how, fonts](benchmark::State& s) { lines_widened(s, sample, how, fonts); })
          ->RangeMultiplier(10)
          ->Range(10, c.last)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime()
          ->MeasureProcessCPUTime();
    }
  }
  return true;
}();

}  // namespace
