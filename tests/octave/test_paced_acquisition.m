% Acquisition at the module's own pace ([rack] pace = realtime): blocks
% exist only once their last sample's time has passed, and a module's FIFO
% loses the oldest blocks of a reader that falls behind. Every check is on
% statuses, block numbers and warnings, never on how long anything took.

%!function h = paced_setup (span, blocksize, fifo)
%!  % A rack of one module at the module's pace, written here; input 1
%!  % measured alone.
%!  h = rack_session (sprintf ('[rack]\npace = realtime\n\n[module 8]\ninputs = 2\nsources = 1\ntachs = 0\n'));
%!  assert (qda7720 ('setActive', h, 2, 'CHANNEL_OFF'), int32 (0));
%!  assert (qda7720 ('setSpan', h, 1, span), int32 (0));
%!  assert (qda7720 ('setFifoSize', h, 1, fifo), int32 (0));
%!  assert (qda7720 ('setBlocksize', h, 1, blocksize), int32 (0));
%!  assert (qda7720 ('initMeasure', h, 1), int32 (0));
%!endfunction

%!function [st, number] = read_block (h, wait)
%!  [st, x, n] = qda7720 ('readFloat64Data', h, 1, 'TIME_DATA', 8192, wait);
%!  number = int32 (0);
%!  if (st == 0)
%!    [~, ~, ~, ~, ~, ~, number, ~, ~] = qda7720 ('readTrailerData', h);
%!  end
%!endfunction

%!function w = warnings (h)
%!  [st, w, n] = qda7720 ('getMeasWarning', h, 1, 32);
%!  assert (st, int32 (0));
%!  w = w(1:n);
%!endfunction

%!test
%! % Before the first block's last sample (8192 samples at 1280 samples/s:
%! % 6.4 s) there is nothing to read, and nothing waits in the FIFO.
%! h = paced_setup (500, 8192, 1048576);
%! unwind_protect
%!   [st, number] = read_block (h, 'NO_WAIT_FLAG');
%!   assert (st, int32 (-1074001654));            % ERR_NO_DATA
%!   [st, ready] = qda7720 ('blockAvailable', h, 1);
%!   assert (ready, int32 (0));
%!   [st, waiting] = qda7720 ('getCurrentValue', h, 1, 'CURRENT_VAL_FIFO_AVAIL');
%!   assert (waiting, 0);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % WAIT_FLAG waits at most 10 s: the first block of 8192 samples at 640
%! % samples/s is due after 12.8 s, so the read ends in ERR_TIMEOUT.
%! h = paced_setup (250, 8192, 1048576);
%! unwind_protect
%!   [st, number] = read_block (h, 'WAIT_FLAG');
%!   assert (st, int32 (-1073807339));            % ERR_TIMEOUT
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A reader that keeps up (WAIT_FLAG waits for each block; the FIFO holds
%! % 20 s) sees every block, in order, and loses nothing.
%! h = paced_setup (20000, 1024, 1048576);
%! unwind_protect
%!   numbers = zeros (1, 40, 'int32');
%!   for b = 1:40
%!     [st, numbers(b)] = read_block (h, 'WAIT_FLAG');
%!     assert (st, int32 (0));
%!   end
%!   assert (numbers, int32 (1:40));
%!   assert (isempty (warnings (h)));
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A FIFO of 2048 samples holds two 1024-sample blocks (40 ms). A reader
%! % that sleeps far longer before its first read finds the FIFO full, and
%! % the read delivers the oldest block still held: the block number jumps
%! % past 1, and
%! % LOST_DATA_SHIFTED_OUT_FIFO says so, once. The read is the only call
%! % here that moves the reader on before the warnings are taken (a
%! % blockAvailable between them could shift out one more block on a slow
%! % machine, with a warning of its own); the block after it is held.
%! h = paced_setup (20000, 1024, 2048);
%! unwind_protect
%!   pause (0.5);
%!   [st, waiting] = qda7720 ('getCurrentValue', h, 1, 'CURRENT_VAL_FIFO_AVAIL');
%!   assert (waiting, 2048);
%!   [st, next] = read_block (h, 'NO_WAIT_FLAG');
%!   assert (st, int32 (0));
%!   assert (next > 2);                      % blocks 1 .. next - 1 were lost
%!   lost = qda7720 ('-constant', 'LOST_DATA_SHIFTED_OUT_FIFO');
%!   assert (warnings (h), int16 (lost));
%!   [st, ready] = qda7720 ('blockAvailable', h, 1);
%!   assert (ready, int32 (1));
%!   [st, after] = read_block (h, 'WAIT_FLAG');
%!   assert (st, int32 (0));
%!   assert (after > next);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect

%!test
%! % A bad pace is refused with its file and line.
%! rack = write_rack (sprintf ('[rack]\npace = fast\n'));
%! setenv ('QDA7720_SIM_CONFIG', rack);
%! unwind_protect
%!   [st, h] = qda7720 ('init', 'VXI0::8::INSTR', 1, 1);
%!   assert (st, int32 (-1074001648));          % ERR_CONFIG
%!   [st, text] = qda7720 ('error_message', 0, st);
%!   assert (! isempty (strfind (text, [rack ' line 2: bad pace'])));
%! unwind_protect_cleanup
%!   setenv ('QDA7720_SIM_CONFIG', '');
%!   delete (rack);
%! end_unwind_protect

%!test
%! % The FIFO is shared by the module's measured inputs: 4096 samples hold
%! % two 1024-sample blocks of each of two inputs, so after a long pause two
%! % blocks (2048 samples) wait for input 1, not four.
%! h = rack_session (sprintf ('[rack]\npace = realtime\n\n[module 8]\ninputs = 2\nsources = 1\ntachs = 0\n'));
%! unwind_protect
%!   [st, g] = qda7720 ('createChannelGroup', h, 2, [1 2]);
%!   assert (st, int32 (0));
%!   assert (qda7720 ('setSpan', h, g, 20000), int32 (0));
%!   assert (qda7720 ('setFifoSize', h, 1, 4096), int32 (0));
%!   assert (qda7720 ('setBlocksize', h, g, 1024), int32 (0));
%!   assert (qda7720 ('initMeasure', h, g), int32 (0));
%!   pause (0.5);
%!   [st, waiting] = qda7720 ('getCurrentValue', h, 1, 'CURRENT_VAL_FIFO_AVAIL');
%!   assert (st, int32 (0));
%!   assert (waiting, 2048);
%! unwind_protect_cleanup
%!   st = qda7720 ('close', h);
%! end_unwind_protect
