% Entry, dispatch, argument conversion, constants and options of the real
% plug-in inside Octave. Octave shows a message as "qda7720: <text>" without
% its final newline.

%!test
%! assert (qda_error (0), 'All calls require at least one input.');
%! assert (qda_error (0, 5), 'First argument must be a string.');
%! assert (qda_error (1, repmat ('a', 1, 64)), 'Could not convert string data.');
%! assert (qda_error (1, repmat ('a', 1, 63)), 'Name not a valid call.');
%! for name = {'Close', '', '-foo', '-Reset', '-const'}
%!   assert (qda_error (0, name{1}, uint32 (1)), 'Name not a valid call.');
%! end

%!test
%! h = open_module ();
%! assert (class (h), 'uint32');
%! assert (qda_error (0, 'close', h), 'Incorrect number of parameters.');
%! assert (qda_error (2, 'close', h), 'Incorrect number of parameters.');
%! assert (qda_error (1, 'close'), 'Incorrect number of parameters.');
%! s = qda7720 ('close', h);
%! assert (s, int32 (0));
%! s = qda7720 ('close', h);
%! assert (class (s), 'int32');
%! assert (s < 0);
%! [st, text] = qda7720 ('error_message', h, s);
%! assert (st, int32 (0));
%! assert (! isempty (text));

%!test
%! % Every member of the close family on an open session.
%! for member = {'displayState', 'deleteAllChanGroups', 'reset', 'close'}
%!   h = open_module ();
%!   assert (qda7720 (member{1}, h), int32 (0), member{1});
%!   if ! strcmp (member{1}, 'close')
%!     s = qda7720 ('close', h);
%!   end
%! end

%!test
%! % Scalar positions: checks in order, constant names looked up.
%! h = open_module ();
%! unwind_protect
%!   bad = {[], 'Scalar data expected.'; [1 2], 'Scalar data expected.';
%!          1+2i, 'Complex data not allowed.'; {}, 'Invalid matrix class.';
%!          struct(), 'Invalid matrix class.'; zeros(1, 1, 2), 'Multi-dimensional data not allowed.';
%!          sparse(1), 'Invalid matrix class.'; @sin, 'Invalid matrix class.';
%!          'span_max', 'Constant lookup failure.'};
%!   for k = 1:rows (bad)
%!     assert (qda_error (1, 'setSpan', h, 1, bad{k, 1}), bad{k, 2});
%!   end
%!   assert (qda7720 ('setAvgWeight', h, 1, 'AVG_WEIGHT_MAX'), int32 (0));
%!   [st, v] = qda7720 ('getAvgWeight', h, 1);
%!   assert (v, 1e20);
%!   % SPAN_MAX is accepted; the module coerces it to its largest span at
%!   % the default clock.
%!   assert (qda7720 ('setSpan', h, 1, 'SPAN_MAX'), int32 (0));
%!   [st, v] = qda7720 ('getSpan', h, 1);
%!   assert (v, 20000);
%!   % logical and 64-bit integers count as numbers
%!   assert (qda7720 ('setSpan', h, true, int64 (20000)), int32 (0));
%! unwind_protect_cleanup
%!   s = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % Vector and text positions.
%! h = open_module ();
%! unwind_protect
%!   assert (qda_error (2, 'createChannelGroup', h, 2, []), 'Vector data expected.');
%!   assert (qda_error (2, 'createChannelGroup', h, 2, [1 2; 3 4]), 'Vector data expected.');
%!   assert (qda_error (2, 'createChannelGroup', h, 1, 'SPAN_MAX'), 'Invalid matrix class.');
%!   assert (qda_error (2, 'init', '', 1, 1), 'Data must be a single string.');
%!   assert (qda_error (2, 'init', repmat ('x', 3, 4), 1, 1), 'Data must be a single string.');
%!   assert (qda_error (2, 'init', 8, 1, 1), 'String data expected.');
%!   [st, g] = qda7720 ('createChannelGroup', h, 2, [1; 2]);
%!   assert (st, int32 (0));
%!   assert (g < 0);
%! unwind_protect_cleanup
%!   s = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! assert (qda7720 ('-constant', 'SPAN_MAX'), 78125);
%! assert (qda7720 ('-constant', 'SPAN_MIN'), 0.024);
%! assert (qda7720 ('-constant', 'MODEL_CODE_DA7721'), 514);
%! assert (class (qda7720 ('-constant', 'CHANNEL_ON')), 'double');
%! assert (qda_error (1, '-constant', 'span_max'), 'Constant lookup failure.');
%! assert (qda_error (1, '-constant', 5), 'String argument expected.');
%! assert (qda_error (0, '-constant', 'SPAN_MAX'), 'Wrong number of arguments.');

%!test
%! unwind_protect
%!   qda7720 ('-charBufLen', 512);
%!   assert (qda7720 ('-charBufLen'), int32 (512));
%!   assert (qda_error (1, '-charBufLen', 512), 'Wrong number of arguments.');
%!   for bad = {0, 0.9, 2147483648}
%!     assert (qda_error (0, '-charBufLen', bad{1}), 'Length must be greater than 0.');
%!   end
%!   assert (qda7720 ('-charBufLen'), int32 (512));
%!   assert (qda_error (0, '-charBufLen', 'SPAN_MAX'), 'Invalid matrix class.');
%!   qda7720 ('-charBufLen', 1.7);
%!   assert (qda7720 ('-charBufLen'), int32 (1));
%!   qda7720 ('-intBufLen', 16);
%!   qda7720 ('-realBufLen', 4096);
%!   qda7720 ('-reset', 1, 2);
%!   assert ([qda7720('-charBufLen'), qda7720('-intBufLen'), qda7720('-realBufLen')], int32 ([256 256 1024]));
%!   qda7720 ('-charBufLen', 99);
%!   assert (qda_error (1, '-reset', 1), 'Wrong number of arguments.');
%!   assert (qda7720 ('-charBufLen'), int32 (99));
%!   % x = qda7720('-reset') resets and assigns nothing, so the host complains
%!   % about the missing output.
%!   try
%!     x = qda7720 ('-reset');
%!   end
%!   assert (qda7720 ('-charBufLen'), int32 (256));
%! unwind_protect_cleanup
%!   qda7720 ('-reset');
%! end_unwind_protect

%!test
%! % Settings persist between calls while the plug-in stays loaded and are
%! % back at their defaults after it is unloaded.
%! qda7720 ('-intBufLen', 64);
%! assert (qda7720 ('-intBufLen'), int32 (64));
%! clear qda7720
%! assert (qda7720 ('-intBufLen'), int32 (256));

%!test
%! assert (qda_error (0, '-lock', 1), 'Wrong number of arguments.');
%! assert (qda_error (1, '-unlock'), 'Wrong number of arguments.');
%! qda7720 ('-intBufLen', 32);
%! qda7720 ('-lock');
%! assert (mislocked ('qda7720'));
%! clear qda7720
%! assert (qda7720 ('-intBufLen'), int32 (32));  % still loaded
%! qda7720 ('-unlock');
%! assert (! mislocked ('qda7720'));
%! clear qda7720
%! assert (qda7720 ('-intBufLen'), int32 (256));

%!test
%! text = evalc ('help qda7720');
%! assert (! isempty (strfind (text, "[status, value] = qda7720('getSpan', session, id)")));
%! assert (! isempty (strfind (text, "[status, session] = qda7720('initB3', resource, idQuery, reset)")));
%! assert (! isempty (strfind (text, "status = qda7720('deleteAllChanGroups', session)")));
%! % every command once in the command list
%! commands = text(strfind (text, 'Commands:'):end);
%! assert (numel (strfind (commands, "= qda7720('")), 399);
