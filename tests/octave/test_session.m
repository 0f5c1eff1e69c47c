% Session, identity and message families against the simulated module.

%!test
%! members = {'initA', 'initB', 'initB2', 'initB3', 'initC', 'init'};
%! for k = 1:numel (members)
%!   [st, h] = qda7720 (members{k}, 'VXI0::8::INSTR', 1, 1);
%!   assert (st, int32 (0), members{k});
%!   assert (class (h), 'uint32');
%!   assert (qda7720 ('close', h), int32 (0));
%! end
%! assert (qda_error (1, 'init', 'VXI0::8::INSTR', 1, 1), 'Incorrect number of parameters.');
%! assert (qda_error (2, 'init', 8, 1, 1), 'String data expected.');

%!test
%! % Handles of 2^31 or more keep all their bits on the way back.
%! [st, h] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
%! assert (double (h) >= 2^31);
%! [st, v] = qda7720 ('getBlocksize', h, 1);
%! assert (st, int32 (0));
%! assert (qda7720 ('close', h), int32 (0));

%!test
%! % An empty slot or a malformed resource gives a negative status and a text.
%! [st, h] = qda7720 ('init', 'VXI0::9::INSTR', 1, 1);
%! assert (st < 0);
%! [st2, text] = qda7720 ('error_message', h, st);
%! assert (! isempty (text));
%! [st, h] = qda7720 ('init', 'not a resource', 1, 1);
%! assert (st < 0);

%!shared h
%! h = open_module ();

%!test
%! [st, driverRev, instrRev] = qda7720 ('revision_query', h);
%! assert (st, int32 (0));
%! assert (ischar (driverRev) && rows (driverRev) == 1 && ! isempty (driverRev));
%! assert (ischar (instrRev) && ! isempty (instrRev));
%! for member = {'self_test', 'selftest'}
%!   [st, result, message] = qda7720 (member{1}, h);
%!   assert (class (result), 'int16');
%!   assert (ischar (message));
%! end
%! [st, code, message] = qda7720 ('error_query', h);
%! assert (class (code), 'int32');
%! assert (ischar (message));
%! [st, serial] = qda7720 ('getSerialNum', h, 8);
%! assert (ischar (serial) && ! isempty (serial));

%!test
%! % Fixed text buffers follow charBufLen; a short one cuts the text.
%! unwind_protect
%!   [st, full] = qda7720 ('error_message', h, -1);
%!   qda7720 ('-charBufLen', 8);
%!   [st, cut] = qda7720 ('error_message', h, -1);
%!   assert (cut, full(1:min (7, end)));
%!   qda7720 ('-charBufLen', 1024);
%!   [st, again] = qda7720 ('error_message', h, -1);
%!   assert (again, full);
%! unwind_protect_cleanup
%!   qda7720 ('-reset');
%! end_unwind_protect

%!test
%! % Sized texts: exactly the caller's length, and counts refused when negative.
%! [st, text] = qda7720 ('errorDetails', h, 128);
%! assert (ischar (text) && numel (text) <= 128);
%! [st, text] = qda7720 ('errorDetails', h, 0);
%! assert (text, '');
%! assert (qda_error (2, 'errorDetails', h, -1), 'Negative size not allowed.');
%! assert (qda_error (2, 'errorDetails', h), 'Incorrect number of parameters.');
%! [st, code, text] = qda7720 ('errorDetails2', h, 64);
%! assert (class (code), 'int32');
%! assert (ischar (text));
%! assert (qda_error (2, 'errorDetails2', h, 64), 'Incorrect number of parameters.');
%! [st, text] = qda7720 ('getMeasWarningString', h, 64, 'NO_WARNING');
%! assert (st, int32 (0));
%! assert (ischar (text) && numel (text) <= 64);

%!test
%! [st, w, n] = qda7720 ('getMeasWarning', h, 1, 5);
%! assert (class (w), 'int16');
%! assert (size (w), [5 1]);
%! assert (class (n), 'int32');
%! [st, w, n] = qda7720 ('getMeasWarning', h, 1, 0);
%! assert (size (w), [0 1]);
%! assert (qda_error (3, 'getMeasWarning', h, 1, -1), 'Negative size not allowed.');

%!test
%! for n = 1:3
%!   assert (qda_error (n, 'find', 0, 8, 255), 'Incorrect number of parameters.');
%! end
%! [st, list, count, resources] = qda7720 ('find', 0, 8, 255);
%! assert (class (list), 'int32');
%! assert (size (list), [8 1]);
%! assert (class (count), 'int32');
%! assert (count >= 1);
%! assert (any (list == 8));
%! assert (! isempty (strfind (resources, 'VXI0::8::INSTR')));
%! assert (numel (resources) <= 255);

%!test
%! st = qda7720 ('install', h, 0, [1 2 3], 'text');
%! assert (class (st), 'int32');
%! assert (qda_error (1, 'install', h, 0, [1 2 3; 4 5 6], 'text'), 'Vector data expected.');
%! st = qda7720 ('installFile', h, 'no-such-file.bin', 0);
%! assert (class (st), 'int32');

%!test
%! s = qda7720 ('close', h);
