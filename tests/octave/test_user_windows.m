% User windows: a window loaded with setUserWindow shapes the frequency data
% of WINDOW_USER1 and WINDOW_USER2.

%!function h = tone_setup ()
%!  % Input 1 sees a 0.5 V sine half-way between two lines (1006.25 Hz;
%!  % 1024-sample blocks at 12800 samples/s, a line every 12.5 Hz).
%!  h = sine_session (1006.25, 0.5);
%!  filters_off (h, 1);
%!  assert (qda7720 ('setEnable', h, 1, 'ENABLE_TYPE_FREQ', 'ENABLE_ON'), int32 (0));
%!  assert (qda7720 ('setAvgMode', h, 1, 'AVG_NONE'), int32 (0));
%!endfunction

%!function [t, x] = one_block (h)
%!  % The time data of the next block and then its spectrum.
%!  [st, t, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'WAIT_FLAG');
%!  assert (st, int32 (0));
%!  [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'FREQ_DATA', 512, 'WAIT_FLAG');
%!  assert (st, int32 (0));
%!  assert (n, int32 (512));
%!endfunction

%!test
%! % Each user window (its scale does not change the corrected magnitudes)
%! % gives the transform of the time data weighted by it.
%! n = 1024;
%! k = (0:n-1)';
%! triangle = 1 - abs (2 * k / n - 1);
%! blackman = 0.42 - 0.5 * cos (2 * pi * k / n) + 0.08 * cos (4 * pi * k / n);
%! windows = {'WINDOW_USER1', triangle, 1; 'WINDOW_USER2', blackman, 2.5; 'WINDOW_USER1', blackman, 1e-3};
%! h = tone_setup ();
%! unwind_protect
%!   assert (qda7720 ('setWindow', h, 1, 'WINDOW_UNIFORM'), int32 (0));
%!   assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!   [t, uniform] = one_block (h);
%!   assert (max (uniform), 0.5 * 2 / pi, 0.005);
%!   for w = 1:rows (windows)
%!     win = windows{w, 2};
%!     assert (qda7720 ('setUserWindow', h, 1, win, windows{w, 3}), int32 (0));
%!     assert (qda7720 ('setWindow', h, 1, windows{w, 1}), int32 (0));
%!     [st, kind] = qda7720 ('getWindow', h, 1);
%!     assert (double (kind), double (qda7720 ('-constant', windows{w, 1})));
%!     [t, x] = one_block (h);
%!     X = abs (fft (t .* win)) * 2 / sum (win);
%!     assert (x(2:512), X(2:512), 1e-12);
%!     % Far from the tone the user window leaks far less than the uniform one.
%!     assert (uniform(300) > 30 * x(300));
%!   end
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A window is read for blocksizes up to 8192 values; a larger blocksize
%! % takes none (ERR_OUT_OF_RANGE).
%! h = open_module ();
%! unwind_protect
%!   w = 0.5 - 0.5 * cos (2 * pi * (0:8191)' / 8192);
%!   assert (qda7720 ('setBlocksize', h, 1, 8192), int32 (0));
%!   assert (qda7720 ('setUserWindow', h, 1, w, 1), int32 (0));
%!   assert (qda7720 ('setBlocksize', h, 1, 8208), int32 (0));
%!   assert (qda7720 ('setUserWindow', h, 1, [w; ones(16, 1)], 1), int32 (-1074001662));
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect
