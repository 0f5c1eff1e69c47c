% The exponential average of the frequency data, block by block: the k-th
% block moves it by 1/k while k is below AvgWeight, by 1/AvgWeight after.

%!test
%! h = open_module ();
%! unwind_protect
%!   assert (qda7720 ('setSpan', h, 1, 5000), int32 (0));
%!   assert (qda7720 ('setBlocksize', h, 1, 1024), int32 (0));
%!   assert (qda7720 ('setRange', h, 1, 0), int32 (0));
%!   assert (qda7720 ('setSourceMode', h, 4097, 'SOURCE_MODE_RAND'), int32 (0));
%!   assert (qda7720 ('setAmpScale', h, 4097, 0.5), int32 (0));
%!   assert (qda7720 ('setActive', h, 4097, 'CHANNEL_ON'), int32 (0));
%!   assert (qda7720 ('setEnable', h, 1, 'ENABLE_TYPE_FREQ', 'ENABLE_ON'), int32 (0));
%!   assert (qda7720 ('setWindow', h, 1, 'WINDOW_HANNING'), int32 (0));
%!   assert (qda7720 ('setAvgMode', h, 1, 'AVG_EXPO'), int32 (0));
%!   assert (qda7720 ('setAvgWeight', h, 1, 4), int32 (0));
%!   assert (qda7720 ('setAvgUpdate', h, 1, 1), int32 (0));
%!   assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!   n = 1024;
%!   w = 0.5 - 0.5 * cos (2 * pi * (0:n-1)' / n);
%!   expected = zeros (n / 2, 1);
%!   for k = 1:7
%!     [st, t, count] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', n, 'WAIT_FLAG');
%!     assert (st, int32 (0));
%!     [st, x, count] = qda7720 ('readFloat64Data', h, 1, 'FREQ_DATA', n / 2, 'WAIT_FLAG');
%!     assert (st, int32 (0));
%!     X = abs (fft (t .* w)) * 2 / sum (w);
%!     expected += (X(1:n / 2) - expected) / min (k, 4);
%!     assert (x(2:end), expected(2:end), 1e-9 * max (expected));
%!   end
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect
