% The simulated module seen through the plug-in: a measurement loop whose
% spectrum peak sits at the source frequency, overload, fault injection and
% determinism.

%!function [h, g] = sine_setup (amplitude, tone)
%!  % Input 1 and 2 in a group, source 1 (seen by input 1) playing a sine.
%!  h = open_module ();
%!  [st, g] = qda7720 ('createChannelGroup', h, 2, int32 ([1 2]));
%!  assert (st, int32 (0));
%!  assert (qda7720 ('setSpan', h, g, 5000), int32 (0));
%!  assert (qda7720 ('setBlocksize', h, g, 1024), int32 (0));
%!  assert (qda7720 ('setRange', h, g, 0), int32 (0));
%!  play_sine (h, tone, amplitude);
%!  assert (qda7720 ('initMeasure', h, g), int32 (0));
%!endfunction

%!function data = read_blocks (h, g, n)
%!  data = [];
%!  for b = 1:n
%!    [st, d, count] = qda7720 ('readFloat64Data', h, g, 'TIME_DATA', 2048, 'WAIT_FLAG');
%!    assert (st, int32 (0));
%!    assert (count, int32 (2048));
%!    data = [data, reshape(d, 1024, 2)];
%!  end
%!endfunction

%!test
%! [h, g] = sine_setup (0.5, 1000);
%! unwind_protect
%!   [st, state] = qda7720 ('getMeasState', h, g);
%!   assert (state, int32 (qda7720 ('-constant', 'MEAS_STATE_CONVERT')));
%!   x = read_blocks (h, g, 3);
%!   assert (size (x), [1024 6]);
%!   [st, span] = qda7720 ('getSpan', h, g);
%!   fs = 2.56 * span;
%!   X = abs (fft (x(:, 1)));
%!   [~, k] = max (X(2:512));
%!   assert (k * fs / 1024, 1000, fs / 1024);     % the tone, within one line
%!   assert (max (abs (x(:, 1))), 0.5, 0.01);      % its amplitude
%!   assert (max (abs (x(:, 2))) < 0.01);          % input 2 sees the idle source 2
%!   [st, any, l1, l2, l3] = qda7720 ('checkOverloads', h, g);
%!   assert (any, int16 (0));
%!   % raw data in the class the data size selects, same block size
%!   assert (qda7720 ('setDataSize', h, g, 'DATA_SIZE_16'), int32 (0));
%!   [st, raw, n] = qda7720 ('readRawData', h, 1, 'TIME_DATA', 1024, 'WAIT_FLAG');
%!   assert (st, int32 (0));
%!   assert (class (raw), 'int16');
%!   assert (n, int32 (1024));
%!   assert (qda7720 ('finishMeasure', h, g), int32 (0));
%! unwind_protect_cleanup
%!   s = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A source beyond the input's range overloads it.
%! [h, g] = sine_setup (3, 500);
%! unwind_protect
%!   x = read_blocks (h, g, 1);
%!   [st, any, overloaded, underranged, latched] = qda7720 ('checkOverloads', h, g);
%!   assert (any, int16 (1));
%!   assert (overloaded(1), int16 (1));
%!   assert (latched(1), int16 (1));
%! unwind_protect_cleanup
%!   s = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % Two runs of the same configuration give the same data.
%! [h, g] = sine_setup (0.5, 1234);
%! first = read_blocks (h, g, 2);
%! s = qda7720 ('close', h);
%! [h, g] = sine_setup (0.5, 1234);
%! second = read_blocks (h, g, 2);
%! s = qda7720 ('close', h);
%! assert (second, first);

%!test
%! % A fault from the rack configuration reaches the caller as the status.
%! config = write_rack ("[module 8]\ninputs = 16\nsources = 2\ntachs = 2\n\n[fault span]\ncommand = setSpan\nchannel = 3\nstatus = -1074001000\n");
%! old = getenv ('QDA7720_SIM_CONFIG');
%! setenv ('QDA7720_SIM_CONFIG', config);
%! unwind_protect
%!   h = open_module ();
%!   assert (qda7720 ('setSpan', h, 2, 5000), int32 (0));
%!   st = qda7720 ('setSpan', h, 3, 5000);
%!   assert (st, int32 (-1074001000));
%!   [st2, details] = qda7720 ('errorDetails', h, 128);
%!   assert (! isempty (strfind (details, 'setSpan')));
%!   s = qda7720 ('close', h);
%! unwind_protect_cleanup
%!   setenv ('QDA7720_SIM_CONFIG', old);
%!   delete (config);
%! end_unwind_protect
