% Where free-running blocks start (Overlap), and the range marks of a block
% (under-ranged below half of full scale).

%!function h = sine_input (amplitude)
%!  % Input 1 (full scale 1 V) sees source 1: a sine of 100 Hz and the
%!  % given peak volts; 12800 samples/s.
%!  h = sine_session (100, amplitude);
%!endfunction

%!function [t, start] = next_block (h)
%!  [st, t, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 1024, 'WAIT_FLAG');
%!  assert (st, int32 (0));
%!  [st, start_s, c, r1, r2, info, number, span, fs] = qda7720 ('readTrailerData', h);
%!  assert (st, int32 (0));
%!  start = round (start_s * fs);
%!endfunction

%!test
%! % Overlap percent shortens the step between blocks; the overlapping
%! % part is the same samples. DATA_MODE_OVERLAP_FREERUN ignores it.
%! cases = {50, 'DATA_MODE_OVERLAP_BLOCK', 512; 75, 'DATA_MODE_OVERLAP_BLOCK', 256; 0, 'DATA_MODE_OVERLAP_BLOCK', 1024; ...
%!          50, 'DATA_MODE_OVERLAP_FREERUN', 1024};
%! for c = 1:rows (cases)
%!   h = sine_input (0.5);
%!   unwind_protect
%!     assert (qda7720 ('setDataMode', h, 1, cases{c, 2}), int32 (0));
%!     assert (qda7720 ('setOverlap', h, 1, cases{c, 1}), int32 (0));
%!     assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!     step = cases{c, 3};
%!     [t1, s1] = next_block (h);
%!     [t2, s2] = next_block (h);
%!     [t3, s3] = next_block (h);
%!     assert ([s1 s2 s3], [0 step 2 * step]);
%!     assert (t2(1:1024 - step), t1(1 + step:1024));
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end

%!test
%! % A block whose peak stays below half of full scale is under-ranged;
%! % one above it is not, and neither is overloaded.
%! for amplitude = [0.4 0.6]
%!   h = sine_input (amplitude);
%!   unwind_protect
%!     assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!     t = next_block (h);
%!     [st, any, overloaded, underranged, latched] = qda7720 ('checkOverloads', h, 1);
%!     assert (st, int32 (0));
%!     assert (any, int16 (0));
%!     assert (underranged(1), int16 (amplitude < 0.5));
%!   unwind_protect_cleanup
%!     st = qda7720 ('close', h);
%!   end_unwind_protect
%! end
